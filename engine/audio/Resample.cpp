#include "engine/audio/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace engine::audio_detail {
namespace {

constexpr int kZeroCrossings = 16;   // kernel half-width at full bandwidth, in input samples
constexpr double kRolloff = 0.96;    // passband edge as a fraction of the lower Nyquist rate
constexpr double kKaiserBeta = 8.6;  // about -90 dB stop band
constexpr std::int64_t kMaxPhases = 8192;

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

struct Kernel {
    int halfWidth = 0;           // taps run from base - halfWidth + 1 to base + halfWidth
    int taps = 0;
    std::int64_t phases = 0;
    std::vector<float> weights;  // phases × taps
};

Kernel MakeKernel(std::int64_t phases, double cutoff) {
    Kernel k;
    k.halfWidth = static_cast<int>(std::ceil(kZeroCrossings / cutoff));
    k.taps = 2 * k.halfWidth;
    k.phases = phases;
    k.weights.resize(static_cast<size_t>(phases * k.taps));
    const double i0Beta = BesselI0(kKaiserBeta);
    for (std::int64_t p = 0; p < phases; ++p) {
        const double frac = static_cast<double>(p) / static_cast<double>(phases);
        float* w = &k.weights[static_cast<size_t>(p * k.taps)];
        double sum = 0;
        for (int t = 0; t < k.taps; ++t) {
            const double d = (t - k.halfWidth + 1) - frac;  // distance from the output point
            const double r = d / k.halfWidth;
            double window = 0;
            if (std::fabs(r) < 1) window = BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / i0Beta;
            const double x = M_PI * cutoff * d;
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
            const double v = cutoff * sinc * window;
            w[t] = static_cast<float>(v);
            sum += v;
        }
        // Unity gain at DC for every phase, so a constant signal comes out exactly constant.
        for (int t = 0; t < k.taps; ++t) w[t] = static_cast<float>(w[t] / sum);
    }
    return k;
}

}  // namespace

std::vector<float> Resample(std::span<const float> in, int channels, int srcRate, int dstRate) {
    const std::int64_t inFrames = static_cast<std::int64_t>(in.size()) / channels;
    if (srcRate == dstRate || inFrames == 0) return {in.begin(), in.end()};

    const std::int64_t g = std::gcd(srcRate, dstRate);
    const std::int64_t up = dstRate / g;   // output frames per `down` input frames
    const std::int64_t down = srcRate / g;
    const std::int64_t outFrames = std::max<std::int64_t>(1, (inFrames * up * 2 + down) / (2 * down));
    const std::int64_t phases = std::min(up, kMaxPhases);
    const double cutoff = kRolloff * std::min(1.0, static_cast<double>(dstRate) / srcRate);
    const Kernel kernel = MakeKernel(phases, cutoff);

    std::vector<float> out(static_cast<size_t>(outFrames * channels));
    for (std::int64_t j = 0; j < outFrames; ++j) {
        // Exact position j * down / up in input frames: integer base plus a phase.
        const std::int64_t num = j * down;
        std::int64_t base = num / up;
        std::int64_t phase = num % up;
        if (phases != up) {
            phase = (phase * phases * 2 + up) / (2 * up);  // nearest of the quantised phases
            if (phase == phases) phase = 0, ++base;
        }
        const float* w = &kernel.weights[static_cast<size_t>(phase * kernel.taps)];
        const std::int64_t first = base - kernel.halfWidth + 1;
        const bool inside = first >= 0 && first + kernel.taps <= inFrames;
        for (int c = 0; c < channels; ++c) {
            double acc = 0;
            if (inside) {
                const float* s = in.data() + first * channels + c;
                for (int t = 0; t < kernel.taps; ++t) acc += w[t] * s[t * channels];
            } else {
                for (int t = 0; t < kernel.taps; ++t) {
                    std::int64_t idx = (first + t) % inFrames;
                    if (idx < 0) idx += inFrames;
                    acc += w[t] * in[static_cast<size_t>(idx * channels + c)];
                }
            }
            out[static_cast<size_t>(j * channels + c)] = static_cast<float>(acc);
        }
    }
    return out;
}

}  // namespace engine::audio_detail
