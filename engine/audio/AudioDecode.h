#pragma once
// Decoders behind AudioClip: each turns a file's bytes into interleaved float samples at the
// file's own rate, or throws AudioError naming the sound and what is wrong with it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::audio_detail {

struct DecodedAudio {
    std::vector<float> samples;  // interleaved, -1..1
    int channels = 0;
    int sampleRate = 0;
};

// Tells WAV from OGG by the bytes themselves and decodes either.
DecodedAudio DecodeSound(std::span<const std::uint8_t> bytes, const std::string& name);
DecodedAudio DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name);
DecodedAudio DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& name);

// "cannot load sound 'name': reason" — the one shape of every load error.
[[noreturn]] void ThrowLoadError(const std::string& name, const std::string& reason);

}  // namespace engine::audio_detail
