/*
 * Chooses the output device and supplies the silent one. OpenAudioDevice always ends with a usable
 * device, because a failed SDL open falls back to silence at the requested rate.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

class SilentAudioDevice final : public AudioDevice {
public:
    explicit SilentAudioDevice(int sampleRate) : _sampleRate(sampleRate) {}
    bool IsSilent() const override { return true; }
    int SampleRate() const override { return _sampleRate; }
    std::string Description() const override { return "silent (" + std::to_string(_sampleRate) + " Hz)"; }
    void Start(SampleRing&) override {}
    void Stop() override {}

private:
    int _sampleRate;
};

}  // namespace

std::unique_ptr<AudioDevice> MakeSilentAudioDevice(int sampleRate) {
    return std::make_unique<SilentAudioDevice>(sampleRate);
}

std::unique_ptr<AudioDevice> OpenAudioDevice(const AudioDeviceDef& def) {
    if (def.silent) return MakeSilentAudioDevice(def.sampleRate);
    std::string error;
    if (auto device = OpenSdlAudioDevice(def, &error)) return device;
    Log::Warning("audio: no audio device (" + error + "); playing silently");
    return MakeSilentAudioDevice(def.sampleRate);
}

// out must have room for in.size() values. Scaling by 32767 on both sides keeps the result
// symmetric: 1.0 gives 32767, -1.0 gives -32767, and 2.0 is first clamped to 1.0.
void ConvertToS16(std::span<const float> in, std::int16_t* out) {
    for (size_t i = 0; i < in.size(); ++i) {
        const float v = std::clamp(in[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<std::int16_t>(std::lrint(v));
    }
}

}  // namespace engine
