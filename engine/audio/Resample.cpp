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
constexpr int kLanes = 8;            // taps are padded to a multiple of this for the inner loop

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
    int halfWidth = 0;           // tap t weighs input frame base - halfWidth + 1 + t
    int taps = 0;                // padded with zero weights to a multiple of kLanes
    std::vector<float> weights;  // phases × taps
};

Kernel MakeKernel(std::int64_t phases, double cutoff) {
    Kernel k;
    k.halfWidth = static_cast<int>(std::ceil(kZeroCrossings / cutoff));
    const int used = 2 * k.halfWidth;
    k.taps = (used + kLanes - 1) / kLanes * kLanes;
    k.weights.assign(static_cast<size_t>(phases * k.taps), 0.0f);
    const double i0Beta = BesselI0(kKaiserBeta);
    std::vector<double> values(static_cast<size_t>(used));
    for (std::int64_t p = 0; p < phases; ++p) {
        const double frac = static_cast<double>(p) / static_cast<double>(phases);
        float* w = &k.weights[static_cast<size_t>(p * k.taps)];
        double sum = 0;
        for (int t = 0; t < used; ++t) {
            const double d = (t - k.halfWidth + 1) - frac;  // distance from the output point
            const double r = d / k.halfWidth;
            double window = 0;
            if (std::fabs(r) < 1) window = BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / i0Beta;
            const double x = M_PI * cutoff * d;
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
            values[static_cast<size_t>(t)] = cutoff * sinc * window;
            sum += values[static_cast<size_t>(t)];
        }
        // Unity gain at DC for every phase, so a constant signal comes out exactly constant.
        for (int t = 0; t < used; ++t) w[t] = static_cast<float>(values[static_cast<size_t>(t)] / sum);
    }
    return k;
}

}  // namespace

std::vector<float> Resample(std::span<const float> in, int channels, int srcRate, int dstRate) {
    const std::int64_t inFrames = static_cast<std::int64_t>(in.size()) / channels;
    if (srcRate == dstRate || inFrames == 0) return {in.begin(), in.end()};

    const std::int64_t g = std::gcd(srcRate, dstRate);
    const std::int64_t up = dstRate / g;  // output frames per `down` input frames
    const std::int64_t down = srcRate / g;
    const std::int64_t outFrames = std::max<std::int64_t>(1, (inFrames * up * 2 + down) / (2 * down));
    const std::int64_t phases = std::min(up, kMaxPhases);
    // Downsampling by more than 32× would need a kernel past 1024 taps; nothing we load does.
    const double cutoff = kRolloff * std::max(1.0 / 32, std::min(1.0, static_cast<double>(dstRate) / srcRate));
    const Kernel kernel = MakeKernel(phases, cutoff);

    // Each channel on its own, extended periodically at both ends so every output frame reads
    // a plain run of `taps` samples.
    const std::int64_t pad = kernel.taps;
    const std::int64_t extFrames = inFrames + 2 * pad;
    std::vector<float> ext(static_cast<size_t>(extFrames));
    std::vector<float> out(static_cast<size_t>(outFrames * channels));
    for (int c = 0; c < channels; ++c) {
        for (std::int64_t i = 0; i < extFrames; ++i) {
            std::int64_t src = i - pad;
            if (src < 0 || src >= inFrames) {
                src %= inFrames;
                if (src < 0) src += inFrames;
            }
            ext[static_cast<size_t>(i)] = in[static_cast<size_t>(src * channels + c)];
        }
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
            const float* s = &ext[static_cast<size_t>(base - kernel.halfWidth + 1 + pad)];
            float acc[kLanes] = {};
            for (int t = 0; t < kernel.taps; t += kLanes)
                for (int k = 0; k < kLanes; ++k) acc[k] += w[t + k] * s[t + k];
            float sum = 0;
            for (float a : acc) sum += a;
            out[static_cast<size_t>(j * channels + c)] = sum;
        }
    }
    return out;
}

}  // namespace engine::audio_detail
