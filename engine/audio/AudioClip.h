#pragma once
// AudioClip: a decoded sound held in memory as interleaved float samples (-1..1), mono or stereo.
// Clips are decoded and resampled to the mixer's rate once, at load, so mixing never converts
// formats or rates at play time (a clip made at another rate still plays at the right pitch).
// Clips are immutable and shared: a voice keeps its clip alive while it plays.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Thrown for a sound that cannot be loaded; the message names the file and what is wrong.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip;
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // Reads a WAV (PCM 8/16/24/32-bit, float 32/64-bit) or OGG Vorbis file, mono or stereo, any
    // rate; the format is told by the file's contents, not its extension. The clip's name is the
    // file name without folder and extension. Throws AudioError.
    static ClipPtr LoadFile(const std::string& path, int targetRate);
    // The same from bytes already in memory; `name` is used for the clip and in error messages.
    static ClipPtr LoadMemory(std::string name, std::span<const std::uint8_t> bytes, int targetRate);
    // A clip from interleaved samples. With targetRate 0 (or equal to sampleRate) the samples are
    // kept as given; otherwise they are resampled. Throws AudioError for 0 frames, a channel
    // count other than 1 or 2, or a rate outside 1 Hz..768 kHz.
    static ClipPtr FromSamples(std::string name, std::span<const float> interleaved, int channels,
                               int sampleRate, int targetRate = 0);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::int64_t Frames() const { return _frames; }
    double Length() const { return static_cast<double>(_frames) / _sampleRate; }  // seconds
    // Interleaved samples, Frames() * Channels() of them.
    const float* Samples() const { return _samples.data(); }
    float Sample(std::int64_t frame, int channel) const { return _samples[frame * _channels + channel]; }

    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);

private:
    std::string _name;
    std::vector<float> _samples;
    int _channels;
    int _sampleRate;
    std::int64_t _frames;
};

}  // namespace engine
