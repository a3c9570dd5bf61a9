#pragma once
// The background tune: 16 bars of 4/4 at 120 beats a minute (32 s), in C major — a ukulele
// strum, a round bass, a bell-like melody, a soft pad and light percussion. Every note's tail
// and the reverb wrap round the end, so the loop has no seam.
#include "tools/synth/Effects.h"

namespace synth {

struct Stereo {
    Mono left, right;
};

namespace music {

constexpr double kBeat = 0.5;  // seconds
constexpr int kBars = 16;
constexpr double kBar = 4 * kBeat;

struct Note {
    double beat, length;
    int midi;
};

struct Chord {
    int bass;                  // root, low
    std::array<int, 4> strum;  // ukulele voicing, low to high
};

inline const std::array<Chord, kBars>& Progression() {
    static const Chord C{48, {60, 64, 67, 72}}, G{43, {62, 67, 71, 74}}, Am{45, {60, 64, 69, 72}},
        F{41, {60, 65, 69, 72}}, Em{40, {59, 64, 67, 71}}, Dm{38, {62, 65, 69, 74}};
    static const std::array<Chord, kBars> bars = {C, G, Am, F, C, G, F, G, F, G, Em, Am, Dm, G, C, G};
    return bars;
}

inline const std::array<std::vector<Note>, kBars>& Melody() {
    static const std::array<std::vector<Note>, kBars> bars = {{
        {{0, .75, 79}, {.75, .25, 76}, {1, .5, 79}, {1.5, .5, 84}, {2, .5, 83}, {2.5, .5, 79}, {3, 1, 76}},
        {{0, .5, 74}, {.5, .5, 79}, {1, .5, 83}, {1.5, .5, 86}, {2, .75, 83}, {2.75, .25, 81}, {3, 1, 79}},
        {{0, .5, 81}, {.5, .5, 84}, {1, 1, 88}, {2, .5, 86}, {2.5, .5, 84}, {3, 1, 81}},
        {{0, .5, 84}, {.5, .5, 81}, {1, .5, 77}, {1.5, .5, 81}, {2, 2, 79}},
        {{0, .75, 79}, {.75, .25, 76}, {1, .5, 79}, {1.5, .5, 84}, {2, .5, 88}, {2.5, .5, 86}, {3, 1, 84}},
        {{0, .5, 83}, {.5, .5, 86}, {1, 1, 91}, {2, .5, 89}, {2.5, .5, 86}, {3, 1, 83}},
        {{0, .5, 81}, {.5, .5, 84}, {1, .5, 89}, {1.5, .5, 88}, {2, .5, 86}, {2.5, .5, 84}, {3, 1, 81}},
        {{0, .5, 83}, {.5, .5, 84}, {1, 2, 86}, {3.5, .5, 79}},
        {{0, 1, 81}, {1, .5, 84}, {1.5, .5, 81}, {2, 1, 77}, {3, .5, 81}, {3.5, .5, 84}},
        {{0, 1, 86}, {1, .5, 83}, {1.5, .5, 79}, {2, 1, 74}, {3, .5, 79}, {3.5, .5, 83}},
        {{0, .75, 88}, {.75, .25, 86}, {1, .5, 83}, {1.5, .5, 79}, {2, 1, 76}, {3, .5, 79}, {3.5, .5, 83}},
        {{0, .75, 84}, {.75, .25, 83}, {1, 1, 81}, {2, 1, 76}, {3, 1, 81}},
        {{0, .5, 77}, {.5, .5, 81}, {1, .5, 86}, {1.5, .5, 84}, {2, 1, 81}, {3, .5, 77}, {3.5, .5, 81}},
        {{0, .5, 79}, {.5, .5, 83}, {1, .5, 86}, {1.5, .5, 89}, {2, .5, 88}, {2.5, .5, 86}, {3, 1, 83}},
        {{0, 1.5, 84}, {1.5, .5, 88}, {2, 1, 91}, {3, 1, 88}},
        {{0, 1, 86}, {1, .5, 83}, {1.5, .5, 79}, {2, .5, 81}, {2.5, .5, 83}, {3, .5, 86}, {3.5, .5, 83}},
    }};
    return bars;
}

// A stereo bus that wraps at the loop's end, with a mono reverb send.
class Bus {
public:
    explicit Bus(int frames) : _l(static_cast<size_t>(frames)), _r(static_cast<size_t>(frames)), _send(static_cast<size_t>(frames)) {}

    // pan -1 (left) .. 1 (right), equal power.
    void Add(const Mono& src, double seconds, double gain, double pan, double send) {
        const double angle = (pan + 1) * kPi / 4;
        const long at = Frames(seconds);
        AddAt(_l, src, at, gain * std::cos(angle) * std::sqrt(2.0), true);
        AddAt(_r, src, at, gain * std::sin(angle) * std::sqrt(2.0), true);
        if (send > 0) AddAt(_send, src, at, gain * send, true);
    }

    // Reverb run twice round the loop; the second pass, whose state already carries the end's
    // tail into the start, is the one kept.
    Stereo Finish(double wet) {
        Reverb reverb(0.5, 0.5);
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < _send.size(); ++i) {
                const auto w = reverb(_send[i]);
                if (pass == 1) {
                    _l[i] += static_cast<float>(wet * w[0]);
                    _r[i] += static_cast<float>(wet * w[1]);
                }
            }
        }
        return {std::move(_l), std::move(_r)};
    }

private:
    Mono _l, _r, _send;
};

}  // namespace music

inline Stereo BackgroundMusic() {
    using namespace music;
    const int frames = Frames(kBars * kBar);
    Bus bus(frames);
    Rng rng(900);
    const auto& chords = Progression();
    const auto& melody = Melody();

    // Strum pattern: beat, down (true) or up, strength.
    struct Strum {
        double beat;
        bool down;
        double strength;
    };
    const Strum strums[] = {{0, true, 1.0}, {1, true, 0.7}, {1.5, false, 0.55}, {2.5, false, 0.6}, {3, true, 0.8}, {3.5, false, 0.55}};

    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * kBar;
        const Chord& chord = chords[static_cast<size_t>(bar)];

        // Ukulele: each strum rings until the next one damps it.
        for (size_t s = 0; s < std::size(strums); ++s) {
            const Strum& st = strums[s];
            const double next = s + 1 < std::size(strums) ? strums[s + 1].beat : 4.0;
            const double held = (next - st.beat) * kBeat + 0.02;
            const int strings = st.down ? 4 : 3;  // up-strums catch the top strings only
            for (int k = 0; k < strings; ++k) {
                const int string = st.down ? k : 3 - k;
                const double when = barStart + st.beat * kBeat + 0.011 * k;
                const Mono note = String(MidiHz(chord.strum[static_cast<size_t>(string)]), rng, 1.0, 0.45 + 0.2 * st.strength, held);
                bus.Add(note, when, 0.21 * st.strength, -0.3, 0.22);
            }
        }

        // Bass: root, fifth, root, octave, fifth.
        const Note bassLine[] = {{0, 0.9, 0}, {1.5, 0.4, 7}, {2, 0.9, 0}, {3, 0.4, 12}, {3.5, 0.4, 7}};
        for (const Note& b : bassLine)
            bus.Add(Bass(MidiHz(chord.bass + b.midi), b.length * kBeat), barStart + b.beat * kBeat, 0.32, 0.0, 0.0);

        // Pad: the chord's upper notes held softly through the bar, spread left and right.
        for (int k = 1; k < 4; ++k) {
            const double hz = MidiHz(chord.strum[static_cast<size_t>(k)] - 12);
            bus.Add(PadNote(hz, kBar - 0.3, 7), barStart, 0.05, -0.7, 0.25);
            bus.Add(PadNote(hz, kBar - 0.3, -7), barStart, 0.05, 0.7, 0.25);
        }

        // Melody, with a glockenspiel doubling an octave up in the second half for lift.
        for (const Note& n : melody[static_cast<size_t>(bar)]) {
            const double when = barStart + n.beat * kBeat;
            const double held = n.length * kBeat * 0.9;
            bus.Add(Lead(MidiHz(n.midi), held), when, 0.38, 0.12, 0.28);
            if (bar >= 8) bus.Add(Glock(MidiHz(n.midi + 12), 0.3), when, 0.07, 0.35, 0.4);
        }

        // Drums: kick on 1 and 3, claps on 2 and 4, shaker eighths leaning on the off-beats.
        const bool turnaround = bar == 7 || bar == 15;
        for (double beat : {0.0, 2.0}) bus.Add(Kick(), barStart + beat * kBeat, 0.42, 0.0, 0.0);
        if (turnaround) bus.Add(Kick(), barStart + 2.75 * kBeat, 0.28, 0.0, 0.0);
        for (double beat : {1.0, 3.0}) bus.Add(Clap(rng), barStart + beat * kBeat, 0.24, -0.05, 0.3);
        if (turnaround)
            for (double beat : {3.5, 3.75}) bus.Add(Clap(rng), barStart + beat * kBeat, 0.15, 0.1, 0.3);
        for (int e = 0; e < 8; ++e)
            bus.Add(Shaker(rng, e % 2 ? 1.0 : 0.55), barStart + e * 0.5 * kBeat, 0.16, 0.4, 0.05);
    }
    return bus.Finish(1.3);
}

}  // namespace synth
