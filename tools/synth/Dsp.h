#pragma once
// Building blocks of the sound synthesiser: a seeded random generator, oscillators, envelopes,
// filters and a reverb. Everything is plain double-precision arithmetic with fixed seeds, so a
// run writes the same bytes every time.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Mono = std::vector<float>;

inline int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// splitmix64: tiny, fast, and the same sequence everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : _state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Bipolar() { return 2 * Uniform() - 1; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    int Int(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t _state;
};

// ---------------------------------------------------------------------------------------------
// Envelopes

// Attack (linear), decay (exponential toward sustain), release (exponential) after `held` s.
struct Adsr {
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
    double operator()(double t, double held) const {
        if (t < 0) return 0;
        auto level = [&](double u) {
            if (u < attack) return u / attack;
            return sustain + (1 - sustain) * std::exp(-(u - attack) / std::max(decay, 1e-6));
        };
        if (t < held) return level(t);
        return level(held) * std::exp(-(t - held) / std::max(release, 1e-6));
    }
    double Length(double held) const { return held + release * 7; }  // down to about -60 dB
};

// A fast linear rise then an exponential fall: plucks, taps and bells.
inline double Pluck(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Smooth 0→1 over [a, b] (raised cosine).
inline double Smooth(double t, double a, double b) {
    if (t <= a) return 0;
    if (t >= b) return 1;
    return 0.5 - 0.5 * std::cos(kPi * (t - a) / (b - a));
}

// ---------------------------------------------------------------------------------------------
// Oscillators (phase in cycles, so frequency can change every sample)

struct Phase {
    double p = 0;
    double Step(double hz) {
        const double out = p;
        p += hz / kRate;
        p -= std::floor(p);
        return out;
    }
};

inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Band-limited sawtooth, -1..1.
struct Saw {
    Phase ph;
    double operator()(double hz) {
        const double dt = hz / kRate;
        const double t = ph.Step(hz);
        return 2 * t - 1 - PolyBlep(t, dt);
    }
};

// Band-limited pulse with width `pw`.
struct Pulse {
    Phase ph;
    double operator()(double hz, double pw = 0.5) {
        const double dt = hz / kRate;
        const double t = ph.Step(hz);
        double v = t < pw ? 1.0 : -1.0;
        v += PolyBlep(t, dt);
        double t2 = t - pw;
        if (t2 < 0) t2 += 1;
        v -= PolyBlep(t2, dt);
        return v;
    }
};

struct Sine {
    Phase ph;
    double operator()(double hz) { return std::sin(kTwoPi * ph.Step(hz)); }
};

// Triangle from a sine's shape, softer than a true triangle at high notes.
struct Tri {
    Phase ph;
    double operator()(double hz) {
        const double t = ph.Step(hz);
        return 1 - 4 * std::fabs(t - 0.5);
    }
};

// ---------------------------------------------------------------------------------------------
// Filters

struct OnePoleLP {
    double z = 0;
    double operator()(double x, double hz) {
        const double a = 1 - std::exp(-kTwoPi * hz / kRate);
        z += a * (x - z);
        return z;
    }
};

struct OnePoleHP {
    OnePoleLP lp;
    double operator()(double x, double hz) { return x - lp(x, hz); }
};

// Topology-preserving state-variable filter (Simper): stable under fast cutoff sweeps.
struct Svf {
    double ic1 = 0, ic2 = 0;
    struct Out {
        double low, band, high;
    };
    Out operator()(double x, double hz, double q) {
        hz = std::clamp(hz, 10.0, kRate * 0.45);
        const double g = std::tan(kPi * hz / kRate);
        const double k = 1 / std::max(q, 0.1);
        const double a1 = 1 / (1 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }
    double Low(double x, double hz, double q = 0.707) { return (*this)(x, hz, q).low; }
    double Band(double x, double hz, double q = 0.707) { return (*this)(x, hz, q).band; }
    double High(double x, double hz, double q = 0.707) { return (*this)(x, hz, q).high; }
};

// Gentle saturation that keeps small signals linear.
inline double Soft(double x) { return std::tanh(x); }

// ---------------------------------------------------------------------------------------------
// Reverb: Freeverb's comb and all-pass network (mono in, stereo out through spread delays).

class Reverb {
public:
    Reverb(double roomSize, double damping, int stereoSpread = 23) {
        static constexpr std::array<int, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static constexpr std::array<int, 4> kAllpasses = {556, 441, 341, 225};
        for (int side = 0; side < 2; ++side) {
            for (int len : kCombs) _combs[side].push_back(Comb(len + side * stereoSpread));
            for (int len : kAllpasses) _allpasses[side].push_back(Allpass(len + side * stereoSpread));
        }
        _feedback = 0.28 * roomSize + 0.7;
        _damp = damping * 0.4;
    }

    // Wet output for one input sample.
    std::array<double, 2> operator()(double in) {
        std::array<double, 2> out{};
        const double x = in * 0.015;
        for (int side = 0; side < 2; ++side) {
            double acc = 0;
            for (Comb& c : _combs[side]) acc += c.Process(x, _feedback, _damp);
            for (Allpass& a : _allpasses[side]) acc = a.Process(acc);
            out[static_cast<size_t>(side)] = acc;
        }
        return out;
    }

private:
    struct Comb {
        explicit Comb(int len) : buf(static_cast<size_t>(len), 0.0) {}
        double Process(double x, double feedback, double damp) {
            const double y = buf[i];
            store = y * (1 - damp) + store * damp;
            buf[i] = x + store * feedback;
            if (++i == buf.size()) i = 0;
            return y;
        }
        std::vector<double> buf;
        size_t i = 0;
        double store = 0;
    };
    struct Allpass {
        explicit Allpass(int len) : buf(static_cast<size_t>(len), 0.0) {}
        double Process(double x) {
            const double b = buf[i];
            buf[i] = x + b * 0.5;
            if (++i == buf.size()) i = 0;
            return b - x;
        }
        std::vector<double> buf;
        size_t i = 0;
    };
    std::array<std::vector<Comb>, 2> _combs;
    std::array<std::vector<Allpass>, 2> _allpasses;
    double _feedback, _damp;
};

// ---------------------------------------------------------------------------------------------
// Buffer helpers

// Adds `src` into `dst` from frame `at`; with `wrap` the part past the end comes round to the
// start (a loop's tails), otherwise `dst` grows.
inline void AddAt(Mono& dst, const Mono& src, long at, double gain = 1, bool wrap = false) {
    if (!wrap && at + static_cast<long>(src.size()) > static_cast<long>(dst.size()))
        dst.resize(static_cast<size_t>(at) + src.size(), 0.0f);
    const long n = static_cast<long>(dst.size());
    for (size_t i = 0; i < src.size(); ++i) {
        long j = at + static_cast<long>(i);
        if (wrap) j = ((j % n) + n) % n;
        if (j < 0) continue;
        dst[static_cast<size_t>(j)] += static_cast<float>(src[i] * gain);
    }
}

inline double Peak(const Mono& m) {
    double p = 0;
    for (float v : m) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

inline void Scale(Mono& m, double gain) {
    for (float& v : m) v = static_cast<float>(v * gain);
}

inline void FadeIn(Mono& m, double seconds) {
    const int n = std::min<int>(Frames(seconds), static_cast<int>(m.size()));
    for (int i = 0; i < n; ++i) m[static_cast<size_t>(i)] *= static_cast<float>(Smooth(i, 0, n));
}

inline void FadeOut(Mono& m, double seconds) {
    const int n = std::min<int>(Frames(seconds), static_cast<int>(m.size()));
    const size_t size = m.size();
    for (int i = 0; i < n; ++i) m[size - 1 - static_cast<size_t>(i)] *= static_cast<float>(Smooth(i, 0, n));
}

// Cuts the end once it has died below `db` relative to the peak, then fades what is left of
// the tail so the cut is not heard.
inline void TrimTail(Mono& m, double db = -50) {
    const double threshold = Peak(m) * DbToGain(db);
    size_t end = m.size();
    while (end > 0 && std::fabs(m[end - 1]) < threshold) --end;
    m.resize(std::min(m.size(), end + static_cast<size_t>(Frames(0.005))));
}

}  // namespace synth
