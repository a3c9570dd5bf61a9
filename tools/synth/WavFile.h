#pragma once
// Finishing a rendered sound: levelling, edge fades, 16-bit WAV with seeded dither, and the
// measurements printed for every clip.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/synth/Dsp.h"

namespace synth {

struct Measure {
    double seconds = 0, peakDb = -200, rmsDb = -200;
    double seamJump = 0;  // loops: the step from the last frame to the first, over the typical step
};

inline double ToDb(double gain) { return gain > 0 ? 20 * std::log10(gain) : -200; }

inline Measure Analyse(const std::vector<Mono>& channels) {
    Measure m;
    double sum = 0, peak = 0, steps = 0, seam = 0;
    size_t count = 0;
    for (const Mono& c : channels) {
        for (size_t i = 0; i < c.size(); ++i) {
            peak = std::max(peak, static_cast<double>(std::fabs(c[i])));
            sum += static_cast<double>(c[i]) * c[i];
            if (i > 0) steps += std::fabs(c[i] - c[i - 1]);
        }
        count += c.size();
        seam = std::max(seam, static_cast<double>(std::fabs(c.front() - c.back())));
    }
    m.seconds = static_cast<double>(channels[0].size()) / kRate;
    m.peakDb = ToDb(peak);
    m.rmsDb = ToDb(std::sqrt(sum / static_cast<double>(count)));
    const double typicalStep = steps / static_cast<double>(count);
    m.seamJump = typicalStep > 0 ? seam / typicalStep : 0;
    return m;
}

// Scales every channel together so the loudest sample sits at `peakDb`.
inline void Level(std::vector<Mono>& channels, double peakDb) {
    double peak = 0;
    for (const Mono& c : channels) peak = std::max(peak, Peak(c));
    if (peak <= 0) throw std::runtime_error("rendered silence");
    for (Mono& c : channels) Scale(c, DbToGain(peakDb) / peak);
}

// Interleaved 16-bit PCM with triangular dither (seeded, so the bytes repeat run to run).
inline void WriteWav(const std::string& path, const std::vector<Mono>& channels, std::uint64_t ditherSeed) {
    const std::uint32_t frames = static_cast<std::uint32_t>(channels[0].size());
    const std::uint16_t count = static_cast<std::uint16_t>(channels.size());
    const std::uint32_t dataBytes = frames * count * 2;
    std::string bytes;
    auto put16 = [&](std::uint32_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    bytes += "RIFF";
    put32(36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(count);
    put32(kRate);
    put32(kRate * count * 2);
    put16(count * 2);
    put16(16);
    bytes += "data";
    put32(dataBytes);
    Rng dither(ditherSeed);
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (const Mono& c : channels) {
            const double x = c[i];
            // Exact silence stays exact; elsewhere ±1 LSB triangular dither hides quantisation.
            const double d = x == 0 ? 0 : dither.Uniform() - dither.Uniform();
            const long q = std::clamp(std::lround(x * 32767 + d), -32767L, 32767L);
            put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace synth
