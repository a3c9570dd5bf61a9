#pragma once
// The synthesiser's instruments. Each renders one note as a mono buffer at kRate, starting at
// its attack and running until it has died away, so callers only place and mix them.
#include "tools/synth/Dsp.h"

namespace synth {

// A soft "pop": a sine that drops into its pitch, a rounder body an octave down, and a breath
// of filtered noise on the attack. UI buttons.
inline Mono Pop(double hz, Rng& rng, double length = 0.3, double decay = 0.028) {
    Mono out(static_cast<size_t>(Frames(length)));
    Sine top, body;
    Svf noiseFilter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double sweep = 1 + 0.9 * std::exp(-t / 0.007);
        double v = top(hz * sweep) * Pluck(t, 0.0008, decay);
        v += 0.55 * body(hz * 0.5 * sweep) * Pluck(t, 0.0015, decay * 0.8);
        v += 0.22 * noiseFilter.Band(rng.Bipolar(), 3800, 1.2) * Pluck(t, 0.0003, 0.004);
        out[i] = static_cast<float>(v);
    }
    return out;
}

// A mallet on a wooden bar: the fundamental with the bar's 4th and 10th partials, which die
// fast, and a short knock. Taps.
inline Mono Marimba(double hz, Rng& rng, double ring = 0.32) {
    Mono out(static_cast<size_t>(Frames(ring * 6)));
    Sine p1, p4, p10;
    OnePoleLP knock;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = p1(hz) * Pluck(t, 0.0015, ring);
        v += 0.30 * p4(hz * 3.99) * Pluck(t, 0.001, ring * 0.18);
        if (hz * 9.9 < kRate * 0.45) v += 0.09 * p10(hz * 9.9) * Pluck(t, 0.0005, ring * 0.05);
        v += 0.18 * knock(rng.Bipolar(), 2500) * Pluck(t, 0.0003, 0.003);
        out[i] = static_cast<float>(v);
    }
    return out;
}

// FM bell: a carrier modulated at `ratio` times its pitch with a decaying index, so the attack
// is bright and the ring mellows. ratio 3.5 rings like a bell, 1.0/2.0 like a glockenspiel.
inline Mono Bell(double hz, double ring = 0.9, double index = 2.2, double ratio = 3.5) {
    Mono out(static_cast<size_t>(Frames(ring * 6)));
    Phase carrier, modulator;
    Sine shimmer;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double idx = index * std::exp(-t / (ring * 0.25));
        const double m = std::sin(kTwoPi * modulator.Step(hz * ratio));
        double v = std::sin(kTwoPi * carrier.Step(hz) + idx * m) * Pluck(t, 0.0015, ring);
        v += 0.12 * shimmer(hz * 2.0 * 1.003) * Pluck(t, 0.001, ring * 0.35);
        out[i] = static_cast<float>(v);
    }
    return out;
}

// Plucked string (Karplus-Strong with an all-pass for exact tuning): ukulele-like strums.
inline Mono String(double hz, Rng& rng, double t60 = 1.2, double brightness = 0.5, double held = 10) {
    const double period = static_cast<double>(kRate) / hz - 0.5;  // the averaging filter adds half a sample
    const int delay = static_cast<int>(std::floor(period - 0.1));
    const double frac = period - delay;
    const double c = (1 - frac) / (1 + frac);
    std::vector<double> line(static_cast<size_t>(delay), 0.0);
    OnePoleLP excite;
    double mean = 0;
    for (double& s : line) {
        s = excite(rng.Bipolar(), 800 + brightness * 6000);
        mean += s;
    }
    mean /= delay;
    for (double& s : line) s -= mean;
    const double loss = std::pow(0.001, 1.0 / (t60 * hz));
    const double damped = std::pow(0.001, 1.0 / (0.08 * hz));  // a lifted finger stops it fast

    Mono out(static_cast<size_t>(Frames(std::min(held + 0.1, t60 * 1.2))));
    size_t idx = 0;
    double previous = 0, apIn = 0, apOut = 0;
    OnePoleLP tone;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double y = line[idx];
        const double g = t < held ? loss : damped;
        const double averaged = 0.5 * (y + previous) * g;
        previous = y;
        const double tuned = c * (averaged - apOut) + apIn;  // first-order all-pass
        apIn = averaged;
        apOut = tuned;
        line[idx] = tuned;
        if (++idx == line.size()) idx = 0;
        out[i] = static_cast<float>(tone(y, 5000));
    }
    return out;
}

// Round bass: sine and triangle, lightly saturated, plucked.
inline Mono Bass(double hz, double held) {
    const Adsr env{0.004, 0.18, 0.55, 0.05};
    Mono out(static_cast<size_t>(Frames(env.Length(held))));
    Sine s;
    Tri tr;
    OnePoleLP lp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double e = env(t, held);
        const double v = Soft(1.4 * (s(hz) + 0.35 * tr(hz)) * e) / 1.2;
        out[i] = static_cast<float>(lp(v, 1100));
    }
    return out;
}

// Melody voice: triangle and a narrow pulse through a filter that closes after the attack,
// with vibrato coming in on held notes.
inline Mono Lead(double hz, double held) {
    const Adsr env{0.006, 0.22, 0.5, 0.11};
    Mono out(static_cast<size_t>(Frames(env.Length(held))));
    Tri tri;
    Pulse pulse;
    Sine vibrato;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double depth = 0.004 * Smooth(t, 0.18, 0.45);
        const double f = hz * (1 + depth * vibrato(5.6));
        const double raw = 0.7 * tri(f) + 0.3 * pulse(f, 0.28);
        const double cutoff = 1300 + 3200 * std::exp(-t / 0.09);
        out[i] = static_cast<float>(filter.Low(raw, cutoff, 0.8) * env(t, held));
    }
    return out;
}

// Warm pad note: two detuned saws, low-passed, slow in and out.
inline Mono PadNote(double hz, double held, double detuneCents) {
    const Adsr env{0.35, 0.6, 0.8, 0.5};
    Mono out(static_cast<size_t>(Frames(env.Length(held))));
    Saw a, b;
    Svf filter;
    const double ratio = std::pow(2.0, detuneCents / 1200);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double raw = 0.5 * (a(hz * ratio) + b(hz / ratio));
        out[i] = static_cast<float>(filter.Low(raw, 850, 0.6) * env(t, held));
    }
    return out;
}

// Soft kick: a falling sine with a little click.
inline Mono Kick() {
    Mono out(static_cast<size_t>(Frames(0.65)));
    Sine s;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = 50 + 95 * std::exp(-t / 0.028);
        out[i] = static_cast<float>(s(f) * Pluck(t, 0.0012, 0.09));
    }
    return out;
}

// Hand clap: three quick noise bursts and a short room tail, band-passed.
inline Mono Clap(Rng& rng) {
    Mono out(static_cast<size_t>(Frames(0.35)));
    Svf band;
    OnePoleHP hp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double e = 0;
        for (int k = 0; k < 3; ++k) e = std::max(e, Pluck(t - k * 0.0085, 0.0005, 0.0035));
        e = std::max(e, 0.55 * Pluck(t - 0.019, 0.001, 0.045));
        const double n = band.Band(rng.Bipolar(), 1350, 1.1);
        out[i] = static_cast<float>(hp(n, 400) * e * 1.6);
    }
    return out;
}

// Shaker: bright noise with a slight swell.
inline Mono Shaker(Rng& rng, double accent) {
    Mono out(static_cast<size_t>(Frames(0.18)));
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double e = Pluck(t, 0.010, 0.022) * accent;
        out[i] = static_cast<float>(filter.High(rng.Bipolar(), 6500, 0.8) * e);
    }
    return out;
}

}  // namespace synth
