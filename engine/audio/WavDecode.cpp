// RIFF WAVE reader: PCM 8 (unsigned), 16, 24 and 32-bit, IEEE float 32 and 64-bit, plain or
// WAVE_FORMAT_EXTENSIBLE headers, mono or stereo. Unknown chunks (LIST, cue, fact…) are skipped.
#include <cstring>
#include <string>

#include "engine/audio/AudioDecode.h"
#include "engine/core/Log.h"

namespace engine::audio_detail {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Builds the value byte by byte, so neither the alignment of p nor the host's byte order matters:
// 34 12 in hex reads as 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before shifting; a top byte of 0x80 or more shifted by 24 would
// not fit a signed int.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The checked contents of a 'fmt ' chunk. After ReadFormat the tag is either PCM or float, as the
// extensible tag has been replaced by the one inside it.
struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    std::uint32_t rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Parses and validates the chunk body, so the decoding code can rely on the result without further
// checks. The caller must have made sure that size bytes are really present at p.
Format ReadFormat(const std::uint8_t* p, std::uint32_t size, const std::string& name) {
    if (size < 16) ThrowLoadError(name, "WAV 'fmt ' chunk is too short");
    Format f;
    f.tag = U16(p);
    f.channels = U16(p + 2);
    f.rate = U32(p + 4);
    f.blockAlign = U16(p + 12);
    f.bits = U16(p + 14);
    if (f.tag == kFormatExtensible) {
        // The extensible layout is the 16 basic bytes, a 2-byte extension size and 22 bytes of
        // extension, 40 in all; the sub-format starts at offset 24.
        if (size < 40) ThrowLoadError(name, "WAV extensible 'fmt ' chunk is too short");
        f.tag = U16(p + 24);  // the sub-format GUID begins with the plain format tag
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat)
        ThrowLoadError(name, "unsupported WAV encoding " + std::to_string(f.tag) +
                                 " (only PCM and IEEE float are read)");
    const bool bitsOk = f.tag == kFormatPcm ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                            : (f.bits == 32 || f.bits == 64);
    if (!bitsOk)
        ThrowLoadError(name, "unsupported WAV sample size of " + std::to_string(f.bits) + " bits" +
                                 (f.tag == kFormatFloat ? " for float samples" : ""));
    if (f.channels != 1 && f.channels != 2)
        ThrowLoadError(name, "unsupported WAV channel count " + std::to_string(f.channels) +
                                 " (mono or stereo only)");
    // The upper bound also keeps the rate within an int, which is how DecodedAudio receives it.
    if (f.rate < 1 || f.rate > 768000)
        ThrowLoadError(name, "invalid WAV sample rate " + std::to_string(f.rate));
    // For 24-bit stereo this must be 2 * 24 / 8 = 6. With the earlier checks passed it is at least
    // 1, so DecodeWav can divide by it.
    if (f.blockAlign != f.channels * f.bits / 8)
        ThrowLoadError(name, "inconsistent WAV block alignment " + std::to_string(f.blockAlign));
    return f;
}

// Turns one stored sample into a float. Integer formats are divided by half their range, so the
// lowest value maps to -1; float formats pass through unclamped and may exceed that range.
float ReadSample(const std::uint8_t* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) {
            float v;
            std::uint32_t u = U32(p);
            // Copying the bits reinterprets them as a float without breaking the aliasing rules.
            std::memcpy(&v, &u, 4);
            return v;
        }
        std::uint64_t u = U32(p) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
        double v;
        std::memcpy(&v, &u, 8);
        return static_cast<float>(v);
    }
    switch (f.bits) {
        // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
        // about 0.992.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>((U32(p) & 0xFFFFFFu) << 8) >> 8;  // sign-extend
            return static_cast<float>(v / 8388608.0);
        }
        // The division runs in double because a float cannot hold 32 significant bits; rounding
        // happens once, at the end, and can take the largest sample to exactly 1.
        default: return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
    }
}

}  // namespace

// Walks the chunk list to find the format and the sample bytes, then converts them to interleaved
// floats. It throws a load error when either is absent or when there is not one whole frame.
DecodedAudio DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name) {
    const std::uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        ThrowLoadError(name, "not a RIFF WAVE file");

    bool haveFormat = false;
    Format format;
    const std::uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t pos = 12;
    // Needs a whole 8-byte chunk header, which also keeps the subtraction for available from
    // wrapping below zero.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = data + pos;
        const std::uint32_t chunkSize = U32(chunk + 4);
        const size_t bodyPos = pos + 8;
        const size_t available = size - bodyPos;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize > available) ThrowLoadError(name, "WAV 'fmt ' chunk is truncated");
            format = ReadFormat(data + bodyPos, chunkSize, name);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Points into the caller's bytes; nothing is copied until the conversion below.
            samples = data + bodyPos;
            sampleBytes = chunkSize;
            if (chunkSize > available) {
                // Writers that stream (or were killed) leave a size that overruns the file; the
                // samples that are there are still good.
                if (chunkSize != 0xFFFFFFFFu)
                    Log::Warning("sound '" + name + "': WAV data chunk is truncated; reading the " +
                                 std::to_string(available) + " bytes present");
                sampleBytes = available;
            }
            // If the samples came before the format, the walk goes on, since they cannot be
            // interpreted yet.
            if (haveFormat) break;  // anything after the samples is metadata we do not need
        }
        // A chunk that claims more than the file holds has no known successor, so the walk ends
        // here.
        if (chunkSize > available) break;
        // A 5-byte body takes 6 bytes, so the next header is 14 bytes after this one. The pad may
        // carry pos one past the end, which the loop condition handles.
        pos = bodyPos + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
    }
    if (!haveFormat) ThrowLoadError(name, "WAV has no 'fmt ' chunk before its samples");
    if (!samples) ThrowLoadError(name, "WAV has no 'data' chunk");

    // Integer division drops a partial frame at the end: 10 bytes with a block alignment of 4 give
    // 2 frames.
    const size_t frames = sampleBytes / static_cast<size_t>(format.blockAlign);
    if (frames == 0) ThrowLoadError(name, "WAV has no samples");
    DecodedAudio out;
    out.channels = format.channels;
    out.sampleRate = static_cast<int>(format.rate);
    out.samples.resize(frames * static_cast<size_t>(format.channels));
    const int bytesPerSample = format.bits / 8;
    if (format.tag == kFormatPcm && format.bits == 16) {  // by far the most common: its own loop
        // Gives the same values as ReadSample, because 1/32768 is a power of two and multiplying
        // by it is exact.
        for (size_t i = 0; i < out.samples.size(); ++i)
            out.samples[i] = static_cast<std::int16_t>(U16(samples + 2 * i)) * (1.0f / 32768.0f);
    } else {
        for (size_t i = 0; i < out.samples.size(); ++i)
            out.samples[i] = ReadSample(samples + i * bytesPerSample, format);
    }
    return out;
}

}  // namespace engine::audio_detail
