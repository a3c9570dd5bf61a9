#pragma once
// The game's sound effects. Each function renders one clip (mono, before levelling); variants
// differ in pitch and detail so a sound repeated many times does not tire the ear.
#include "tools/synth/Voices.h"

namespace synth {

// Adds a reverb of `dry` (summed to mono) after it, `tail` seconds long.
inline Mono WithReverb(const Mono& dry, double wet, double room = 0.5, double damp = 0.5, double tail = 0.8) {
    Reverb reverb(room, damp);
    Mono out(dry.size() + static_cast<size_t>(Frames(tail)), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const double x = i < dry.size() ? dry[i] : 0.0;
        const auto w = reverb(x);
        out[i] = static_cast<float>(x + wet * 1.5 * (w[0] + w[1]));
    }
    return out;
}

// Glockenspiel bar: the struck bar's inharmonic partials, the upper ones short.
inline Mono Glock(double hz, double ring = 0.35) {
    Mono out(static_cast<size_t>(Frames(ring * 6)));
    Sine a, b, c;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = a(hz) * Pluck(t, 0.0008, ring);
        if (hz * 2.76 < 12000) v += 0.30 * b(hz * 2.76) * Pluck(t, 0.0006, ring * 0.3);
        if (hz * 5.40 < 12000) v += 0.10 * c(hz * 5.40) * Pluck(t, 0.0004, ring * 0.12);
        out[i] = static_cast<float>(v);
    }
    return out;
}

// Circular noise through `filter`: run twice round the loop so the filter's state where the
// loop starts is the state where it ends, and the loop is seamless.
template <class Filter>
Mono LoopedNoise(int frames, std::uint64_t seed, Filter filter) {
    Rng rng(seed);
    Mono white(static_cast<size_t>(frames));
    for (float& v : white) v = static_cast<float>(rng.Bipolar());
    Mono out(white.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < white.size(); ++i) out[i] = static_cast<float>(filter(white[i]));
    return out;
}

// ---------------------------------------------------------------------------------------------

inline Mono Click(int variant) {
    const double notes[] = {84, 86, 88};  // C6, D6, E6
    Rng rng(100 + static_cast<std::uint64_t>(variant));
    return WithReverb(Pop(MidiHz(notes[variant]), rng), 0.10, 0.3, 0.6, 0.25);
}

inline Mono TapMinigame(int variant) {
    const double notes[] = {79, 84, 88};  // G5, C6, E6
    Rng rng(200 + static_cast<std::uint64_t>(variant));
    const double hz = MidiHz(notes[variant]);
    Mono tap = Marimba(hz, rng, 0.16);
    AddAt(tap, Glock(hz * 2, 0.12), Frames(0.004), 0.18);
    return WithReverb(tap, 0.14, 0.45, 0.5, 0.4);
}

inline Mono StepPopup(int variant) {
    const double first[] = {79, 81};   // G5 → C6 / A5 → D6: a bright rising fourth
    const double second[] = {84, 86};
    Mono out;
    AddAt(out, Bell(MidiHz(first[variant]), 0.3, 1.4, 3.5), 0, 0.6);
    AddAt(out, Bell(MidiHz(second[variant]), 0.42, 1.6, 3.5), Frames(0.095), 0.85);
    AddAt(out, Glock(MidiHz(second[variant] + 12), 0.25), Frames(0.1), 0.18);
    return WithReverb(out, 0.2, 0.5, 0.5, 0.8);
}

inline Mono SkinChanged(int variant) {
    const double roots[] = {84, 86, 81};  // C6, D6, A5 major arpeggios
    const double steps[] = {0, 4, 7, 12};
    Rng rng(300 + static_cast<std::uint64_t>(variant));
    Mono out;
    for (int k = 0; k < 4; ++k)
        AddAt(out, Glock(MidiHz(roots[variant] + steps[k]), 0.28), Frames(0.038 * k), 0.45 + 0.12 * k);
    // A soft upward swish under the notes.
    Mono swish(static_cast<size_t>(Frames(0.3)));
    Svf band;
    for (size_t i = 0; i < swish.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = 1200 * std::pow(6.0, t / 0.3);
        swish[i] = static_cast<float>(band.Band(rng.Bipolar(), hz, 2.0) * Smooth(t, 0, 0.12) * (1 - Smooth(t, 0.12, 0.3)));
    }
    AddAt(out, swish, 0, 0.35);
    return WithReverb(out, 0.22, 0.6, 0.4, 0.9);
}

// A rubber band let go: a snap of noise, then a bright twang that drops into its pitch and
// wobbles as it settles.
inline Mono BeltRemoved(int variant) {
    const double roots[] = {165, 140, 190};
    const double wobble[] = {11, 9.5, 12.5};
    Rng rng(400 + static_cast<std::uint64_t>(variant));
    const double f0 = roots[variant];
    Mono out(static_cast<size_t>(Frames(0.9)));
    Saw saw;
    Pulse pulse;
    Sine sub;
    Svf filter, snapFilter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double bend = (1 + 0.75 * std::exp(-t / 0.022)) *
                            (1 + 0.045 * std::sin(kTwoPi * wobble[variant] * t) * std::exp(-t / 0.12));
        const double f = f0 * bend;
        const double raw = 0.6 * saw(f) + 0.4 * pulse(f * 1.002, 0.35);
        const double cutoff = 700 + 4500 * std::exp(-t / 0.05);
        double v = filter.Low(raw, cutoff, 3.0) * Pluck(t, 0.001, 0.12);
        v += 0.5 * sub(f) * Pluck(t, 0.002, 0.09);
        v += 0.7 * snapFilter.High(rng.Bipolar(), 2500, 0.9) * Pluck(t, 0.0002, 0.0045);
        out[i] = static_cast<float>(v);
    }
    return WithReverb(out, 0.08, 0.35, 0.6, 0.3);
}

// The rocket's engine noise, as layers of filtered noise: a deep rumble, a body, a roar and a
// hiss. `shape(t)` gives the layers' gains and the roar's brightness over time.
struct EngineShape {
    double rumble, body, roar, hiss, brightness;
};

template <class Shape>
Mono EngineNoise(double seconds, std::uint64_t seed, Shape shape) {
    Rng rng(seed);
    Mono out(static_cast<size_t>(Frames(seconds)));
    OnePoleLP r1, r2;
    Svf body, roar;
    OnePoleHP hiss;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const EngineShape s = shape(t);
        const double w = rng.Bipolar();
        const double rumble = r2(r1(w, 140), 140) * 3.5;
        double v = s.rumble * rumble;
        v += s.body * body.Band(w, 320 * s.brightness, 0.8) * 3.0;
        v += s.roar * roar.Band(w, 1100 * s.brightness, 0.9) * 2.2;
        v += s.hiss * hiss(w, 4500) * 0.2;
        out[i] = static_cast<float>(Soft(v * 1.5) / 1.5);  // a little grit, as a real engine has
    }
    return out;
}

inline Mono StartFly() {
    const double length = 3.2;
    Mono out = EngineNoise(length, 500, [](double t) {
        const double swell = Smooth(t, 0, 0.3) * std::exp(-std::max(0.0, t - 0.35) / 0.55);
        return EngineShape{swell, swell, swell * 1.1, swell * 0.8, 0.6 + 0.8 * Smooth(t, 0, 0.5)};
    });
    // Ignition: a deep thump, a rising whoosh and a few crackles.
    Rng rng(501);
    Sine thump;
    Svf whoosh, crackleFilter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.5 * Soft(1.5 * thump(55 + 70 * std::exp(-t / 0.06))) * Pluck(t, 0.004, 0.2);
        const double hz = 500 * std::pow(7.0, std::min(t, 1.4) / 1.4);
        v += 1.0 * whoosh.Band(rng.Bipolar(), hz, 1.4) * Smooth(t, 0.02, 0.35) * std::exp(-std::max(0.0, t - 0.4) / 0.5);
        const double crackleRate = t < 1.0 ? 220 * std::exp(-t / 0.4) : 0.0;
        const double impulse = rng.Uniform() < crackleRate / kRate ? rng.Bipolar() * 4 : 0.0;
        v += 0.12 * crackleFilter.Band(impulse, 2200, 3.0);
        out[i] += static_cast<float>(v);
    }
    return WithReverb(out, 0.12, 0.7, 0.5, 0.6);
}

// Three seconds, seamless: every layer is circular noise and every wobble completes a whole
// number of cycles per loop.
inline Mono Fly() {
    const int n = Frames(3.0);
    auto lowpass = [](double cutoff, double gain) {
        return [lp1 = OnePoleLP{}, lp2 = OnePoleLP{}, cutoff, gain](double x) mutable { return gain * lp2(lp1(x, cutoff), cutoff); };
    };
    auto bandpass = [](double hz, double q, double gain) {
        return [f = Svf{}, hz, q, gain](double x) mutable { return gain * f.Band(x, hz, q); };
    };
    auto highpass = [](double hz, double gain) {
        return [f = OnePoleHP{}, hz, gain](double x) mutable { return gain * f(x, hz); };
    };
    const Mono rumble = LoopedNoise(n, 601, lowpass(140, 3.5));
    const Mono body = LoopedNoise(n, 602, bandpass(330, 0.8, 3.0));
    const Mono roar = LoopedNoise(n, 603, bandpass(1150, 0.9, 2.2));
    const Mono hiss = LoopedNoise(n, 604, highpass(4500, 0.2));
    Mono out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;  // 0..1 round the loop
        const double swell = 1 + 0.07 * std::sin(kTwoPi * 2 * u) + 0.04 * std::sin(kTwoPi * 5 * u + 1.3);
        const double flutter = 1 + 0.06 * std::sin(kTwoPi * 13 * u);
        const size_t k = static_cast<size_t>(i);
        out[k] = static_cast<float>(Soft(1.5 * swell * (rumble[k] + body[k] + flutter * roar[k] + 0.8 * hiss[k])) / 1.5);
    }
    return out;
}

inline Mono StopFly() {
    const double length = 2.0;
    Mono out = EngineNoise(length, 700, [](double t) {
        const double fall = Smooth(t, 0, 0.015) * std::exp(-t / 0.32);
        return EngineShape{fall, fall, fall * std::exp(-t / 0.2), fall * 0.6, 1.0 - 0.7 * Smooth(t, 0, 0.9)};
    });
    // The engine lets go of its pressure: a falling puff of air and a soft low thud.
    Rng rng(701);
    Svf puff;
    Sine thud;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = 2600 * std::pow(0.22, std::min(t, 0.8) / 0.8);
        double v = 0.45 * puff.Band(rng.Bipolar(), hz, 1.2) * Pluck(t - 0.03, 0.03, 0.22);
        v += 0.45 * thud(55 - 15 * t) * Pluck(t - 0.02, 0.01, 0.14);
        out[i] += static_cast<float>(v);
    }
    return WithReverb(out, 0.1, 0.6, 0.5, 0.6);
}

inline Mono Win() {
    Rng rng(800);
    Mono out;
    const double arpeggio[] = {72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
    for (int k = 0; k < 5; ++k) {
        const long at = Frames(0.085 * k);
        const double hz = MidiHz(arpeggio[k]);
        AddAt(out, Lead(hz, 0.07), at, 0.55);
        AddAt(out, Marimba(hz, rng, 0.25), at, 0.35);
    }
    // The landing chord rings out, with a warm swell beneath it.
    const long chordAt = Frames(0.43);
    for (double note : {84.0, 88.0, 91.0}) AddAt(out, Bell(MidiHz(note), 0.55, 1.3, 3.5), chordAt, 0.32);
    for (double note : {72.0, 76.0, 79.0}) AddAt(out, PadNote(MidiHz(note), 0.6, 8), chordAt, 0.16);
    AddAt(out, Glock(MidiHz(96), 0.45), chordAt, 0.2);
    // Sparkle: little pentatonic pings scattered high above, thinning out.
    const double sparkle[] = {96, 98, 100, 103, 105, 108};
    for (int k = 0; k < 26; ++k) {
        const double t = 0.32 + 1.3 * std::pow(rng.Uniform(), 1.6);
        const double level = 0.16 * (1.2 - (t - 0.32) / 1.3);
        AddAt(out, Glock(MidiHz(sparkle[rng.Int(6)]), rng.Range(0.08, 0.2)), Frames(t), level);
    }
    return WithReverb(out, 0.25, 0.65, 0.45, 1.2);
}

// A gentle, falling "wah wah wah wahhh": a muted brass voice whose filter opens and closes on
// every note, the last one swaying and sinking as it fades.
inline Mono Lose() {
    struct Note {
        double midi, start, held;
    };
    const Note notes[] = {{67, 0.0, 0.34}, {66, 0.42, 0.34}, {65, 0.84, 0.34}, {64, 1.26, 1.2}};
    Mono out;
    for (size_t n = 0; n < 4; ++n) {
        const Note& note = notes[n];
        const bool last = n == 3;
        const Adsr env{0.045, 0.3, 0.8, last ? 0.35 : 0.07};
        Mono voice(static_cast<size_t>(Frames(env.Length(note.held))));
        Saw a, b;
        Sine sub, wahLfo;
        Svf filter;
        const double hz = MidiHz(note.midi);
        for (size_t i = 0; i < voice.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double sink = last ? std::pow(2.0, -1.0 / 12 * Smooth(t, 0.5, 1.5)) : 1.0;
            const double f = hz * sink;
            const double raw = 0.5 * (a(f * 1.003) + b(f / 1.003)) + 0.4 * sub(f);
            double wah = 450 + 1000 * Smooth(t, 0, 0.1) * (1 - 0.6 * Smooth(t, 0.1, 0.34));
            if (last) wah = 480 + 650 * (0.5 + 0.5 * std::sin(kTwoPi * 4.2 * t - kPi / 2)) * (1 - 0.5 * Smooth(t, 0.6, 1.5));
            voice[i] = static_cast<float>(filter.Low(raw, wah, 2.2) * env(t, note.held));
        }
        AddAt(out, voice, Frames(note.start), 0.5);
    }
    return WithReverb(out, 0.16, 0.6, 0.55, 0.9);
}

}  // namespace synth
