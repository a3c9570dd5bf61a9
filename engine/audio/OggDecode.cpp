// OGG Vorbis through stb_vorbis (Debian's libstb ships the compiled decoder; we only need its
// declarations here).
#include <string>

#include "engine/audio/AudioDecode.h"
#include "engine/core/Log.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine::audio_detail {
namespace {

// Codes without a case here fall to the default, which keeps the number in the text so the cause
// can still be looked up.
std::string VorbisErrorText(int error) {
    switch (error) {
        case VORBIS_outofmem: return "out of memory while decoding OGG Vorbis";
        case VORBIS_feature_not_supported: return "OGG Vorbis stream uses an unsupported feature (floor 0)";
        case VORBIS_too_many_channels: return "OGG Vorbis stream has too many channels";
        case VORBIS_unexpected_eof: return "OGG Vorbis stream is truncated";
        case VORBIS_invalid_setup: return "OGG Vorbis stream has an invalid setup header";
        case VORBIS_invalid_stream: return "OGG Vorbis stream is corrupt";
        case VORBIS_missing_capture_pattern: return "not an OGG stream (missing page header)";
        case VORBIS_invalid_first_page: return "OGG stream does not begin with a Vorbis header";
        case VORBIS_bad_packet_type: return "OGG stream does not hold Vorbis audio";
        case VORBIS_ogg_skeleton_not_supported: return "OGG skeleton streams are not supported";
        default: return "OGG Vorbis stream cannot be decoded (stb_vorbis error " + std::to_string(error) + ")";
    }
}

// Closes the decoder on every way out of DecodeOgg, including an exception from a growing vector.
// It is built only after the null check, so v is an open decoder.
struct VorbisCloser {
    stb_vorbis* v;
    ~VorbisCloser() { stb_vorbis_close(v); }
};

}  // namespace

DecodedAudio DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& name) {
    // 0x7FFFFFFF is the largest int, so the size cannot turn negative in the cast below.
    if (bytes.size() > 0x7FFFFFFFu) ThrowLoadError(name, "OGG file is larger than 2 GB");
    int error = 0;
    // The decoder reads straight from bytes without copying them, so the caller's buffer has to
    // stay in place until the decoder is closed on return.
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!v) ThrowLoadError(name, VorbisErrorText(error));
    VorbisCloser closer{v};

    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels != 1 && info.channels != 2)
        ThrowLoadError(name, "unsupported OGG channel count " + std::to_string(info.channels) +
                                 " (mono or stereo only)");
    if (info.sample_rate < 1 || info.sample_rate > 768000)
        ThrowLoadError(name, "invalid OGG sample rate " + std::to_string(info.sample_rate));

    DecodedAudio out;
    out.channels = info.channels;
    out.sampleRate = static_cast<int>(info.sample_rate);
    // 0 means the length is unknown: nothing is reserved, and the shortfall check at the end is
    // skipped.
    const unsigned declared = stb_vorbis_stream_length_in_samples(v);
    out.samples.reserve(static_cast<size_t>(declared) * info.channels);
    float block[4096];
    // The block size is given in floats but the decoder answers in frames per channel. Both 1 and
    // 2 divide 4096, so a call yields up to 4096 mono or 2048 stereo frames.
    const int blockFloats = 4096 - 4096 % info.channels;
    for (;;) {
        const int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, block, blockFloats);
        if (frames <= 0) break;
        out.samples.insert(out.samples.end(), block, block + frames * info.channels);
    }
    const size_t frames = out.samples.size() / info.channels;
    if (frames == 0) ThrowLoadError(name, "OGG Vorbis stream has no samples");
    // A short stream is still returned, with only a warning; one with no samples at all was
    // refused above.
    if (declared != 0 && frames < declared)
        Log::Warning("sound '" + name + "': OGG Vorbis stream ends early (" + std::to_string(frames) +
                     " of " + std::to_string(declared) + " frames decoded)");
    return out;
}

}  // namespace engine::audio_detail
