/*
 * Turns samples in the range -1..1 into sample bytes and packs them with a matching format header
 * into a RIFF buffer. Wav is the direct path: Format and Encode read the same Encoding, and Riff
 * frames their results as chunks. A test that wants a damaged file calls Riff with its own chunks,
 * leaving one out, changing the order or declaring a false size. The Put helpers write low byte
 * first on any host; the size patch in Riff alone depends on the host's byte order.
 */
#pragma once
// Builds WAV files in memory for the decoder tests: any encoding, plus ways to break them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavbytes {

struct Encoding {
    std::uint16_t tag = 1;  // 1 PCM, 3 float
    int bits = 16;
    int channels = 1;
    std::uint32_t rate = 8000;
    bool extensible = false;
};

inline void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

inline std::vector<std::uint8_t> Encode(const Encoding& s, const std::vector<double>& samples) {
    std::vector<std::uint8_t> data;
    for (double v : samples) {
        if (s.tag == 3 && s.bits == 32) {
            float f = static_cast<float>(v);
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            Put32(data, u);
        } else if (s.tag == 3) {
            std::uint64_t u;
            std::memcpy(&u, &v, 8);
            Put32(data, static_cast<std::uint32_t>(u));
            Put32(data, static_cast<std::uint32_t>(u >> 32));
        } else if (s.bits == 8) {
            // 8-bit samples are unsigned around 128: -1, 0 and 1 become 1, 128 and 255.
            data.push_back(static_cast<std::uint8_t>(std::lround(v * 127) + 128));
        } else {
            // Full scale for 16 bits is 32767, so -1 gives -32767. Input must stay within -1..1,
            // as only the low bits / 8 bytes are kept.
            const double scale = std::ldexp(1.0, s.bits - 1) - 1;
            const std::int64_t q = std::llround(v * scale);
            for (int i = 0; i < s.bits / 8; ++i) data.push_back(static_cast<std::uint8_t>(q >> (8 * i)));
        }
    }
    return data;
}

// fmt chunk body for `s`.
inline std::vector<std::uint8_t> Format(const Encoding& s) {
    std::vector<std::uint8_t> f;
    Put16(f, s.extensible ? 0xFFFE : s.tag);
    Put16(f, s.channels);
    Put32(f, s.rate);
    Put32(f, s.rate * s.channels * s.bits / 8);
    Put16(f, s.channels * s.bits / 8);
    Put16(f, s.bits);
    if (s.extensible) {
        // Bytes that follow this field: 2 for the valid bits, 4 for the channel mask, 16 for the
        // GUID.
        Put16(f, 22);
        Put16(f, s.bits);
        // Speaker mask: 3 is front left plus front right, 4 is front centre.
        Put32(f, s.channels == 2 ? 3 : 4);
        Put16(f, s.tag);  // sub-format GUID: the tag, then the fixed tail
        const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        f.insert(f.end(), tail, tail + 14);
    }
    return f;
}

struct Chunk {
    std::string tag;
    std::vector<std::uint8_t> body;
    std::uint32_t declaredSize = 0xFFFFFFFF;  // default: the body's size
};

inline std::vector<std::uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);
    PutTag(b, "WAVE");
    for (const Chunk& c : chunks) {
        PutTag(b, c.tag.c_str());
        Put32(b, c.declaredSize != 0xFFFFFFFF ? c.declaredSize : static_cast<std::uint32_t>(c.body.size()));
        b.insert(b.end(), c.body.begin(), c.body.end());
        // Chunks start at even offsets. The pad byte is left out of the chunk's own size but
        // counts in the RIFF size.
        if (c.body.size() & 1) b.push_back(0);
    }
    const std::uint32_t riffSize = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riffSize, 4);  // little-endian host
    return b;
}

inline std::vector<std::uint8_t> Wav(const Encoding& s, const std::vector<double>& samples) {
    return Riff({{"fmt ", Format(s)}, {"data", Encode(s, samples)}});
}

}  // namespace wavbytes
