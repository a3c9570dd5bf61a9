/*
 * Turns sound files, byte buffers or raw samples into shared, immutable clips. LoadFile reads the
 * bytes and LoadMemory is handed them; both go through DecodeSound, which picks a decoder by the
 * leading tag. FromSamples skips decoding and checks its input itself. The three meet in MakeClip,
 * which resamples when another rate is wanted and builds the clip. Failures found here are
 * reported through ThrowLoadError as an AudioError.
 */
#include "engine/audio/AudioClip.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioDecode.h"
#include "engine/audio/Resample.h"

namespace engine {
namespace audio_detail {

void ThrowLoadError(const std::string& name, const std::string& reason) {
    throw AudioError("cannot load sound '" + name + "': " + reason);
}

DecodedAudio DecodeSound(std::span<const std::uint8_t> bytes, const std::string& name) {
    // A RIFF header is 12 bytes long, so a shorter buffer is refused below even when it starts
    // with the right tag.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return DecodeWav(bytes, name);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOgg(bytes, name);
    if (bytes.empty()) ThrowLoadError(name, "the file is empty");
    ThrowLoadError(name, "not a WAV or OGG Vorbis file");
}

}  // namespace audio_detail

namespace {

constexpr int kMaxRate = 768000;

void CheckRate(const std::string& name, int rate, const char* what) {
    if (rate < 1 || rate > kMaxRate)
        audio_detail::ThrowLoadError(name, std::string("invalid ") + what + " " + std::to_string(rate));
}

// A targetRate of 0 keeps the source rate. The target is checked only when it differs, because
// otherwise it is not used.
ClipPtr MakeClip(std::string name, std::vector<float> samples, int channels, int rate, int targetRate) {
    if (targetRate != 0 && targetRate != rate) {
        CheckRate(name, targetRate, "target sample rate");
        samples = audio_detail::Resample(samples, channels, rate, targetRate);
        rate = targetRate;
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels, rate);
}

}  // namespace

// _frames is worked out from the member _samples, which is declared earlier and so already filled;
// the parameter has been moved from by then. channels must not be 0, as it divides here.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : _name(std::move(name)),
      _samples(std::move(samples)),
      _channels(channels),
      _sampleRate(sampleRate),
      _frames(static_cast<std::int64_t>(_samples.size()) / channels) {
    // A stray NaN or infinity in a float file would poison every voice mixed with it.
    for (float& s : _samples)
        if (!std::isfinite(s)) s = 0;
}

ClipPtr AudioClip::LoadFile(const std::string& path, int targetRate) {
    std::error_code ec;
    // On Linux a directory can be opened as a stream and fails only when read, so it is named as
    // such first. With the error_code overload a missing path does not throw here and is reported
    // by the open below.
    if (std::filesystem::is_directory(path, ec)) audio_detail::ThrowLoadError(path, "is a directory");
    std::ifstream file(path, std::ios::binary);
    if (!file) audio_detail::ThrowLoadError(path, std::strerror(errno));
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0) audio_detail::ThrowLoadError(path, "cannot tell the file's size");
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) audio_detail::ThrowLoadError(path, "read error");
    audio_detail::DecodedAudio decoded = audio_detail::DecodeSound(bytes, path);
    // The stem turns "sounds/Click_1.wav" into "Click_1"; decoding errors above still carry the
    // whole path.
    return MakeClip(std::filesystem::path(path).stem().string(), std::move(decoded.samples), decoded.channels,
                    decoded.sampleRate, targetRate);
}

ClipPtr AudioClip::LoadMemory(std::string name, std::span<const std::uint8_t> bytes, int targetRate) {
    audio_detail::DecodedAudio decoded = audio_detail::DecodeSound(bytes, name);
    return MakeClip(std::move(name), std::move(decoded.samples), decoded.channels, decoded.sampleRate,
                    targetRate);
}

ClipPtr AudioClip::FromSamples(std::string name, std::span<const float> interleaved, int channels,
                               int sampleRate, int targetRate) {
    if (channels != 1 && channels != 2)
        audio_detail::ThrowLoadError(name, "unsupported channel count " + std::to_string(channels));
    CheckRate(name, sampleRate, "sample rate");
    if (interleaved.size() < static_cast<size_t>(channels))
        audio_detail::ThrowLoadError(name, "no samples");
    // Drops a trailing partial frame: 7 stereo samples keep 6, which is 3 frames.
    const size_t whole = interleaved.size() - interleaved.size() % channels;
    return MakeClip(std::move(name), std::vector<float>(interleaved.begin(), interleaved.begin() + whole),
                    channels, sampleRate, targetRate);
}

}  // namespace engine
