#pragma once
// AudioServer: the engine's one audio back end — an output device and the mixer running at its
// rate. The scene's audio sources are voices of this mixer. Main thread only, apart from the
// device's own thread, which touches nothing but the mixer's output ring.
//
//   AudioServerDef def; def.headless = options.headless;
//   AudioServer audio(def);                       // falls back to silent if there is no device
//   ClipPtr click = audio.LoadClip("assets/sounds/Click_1.wav");
//   ... each frame, after the game's updates: audio.Advance(unscaledDeltaTime);
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"

namespace engine {

struct AudioServerDef {
    bool headless = false;  // the silent device: time advances, nothing is mixed
    int sampleRate = 48000; // asked of the device; the silent device takes it as is
    int maxVoices = 64;
    int periodFrames = 512;
    double leadSeconds = 0.05;
    double fadeSeconds = 0.005;
};

class AudioServer {
public:
    explicit AudioServer(const AudioServerDef& def = {});
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    Mixer& GetMixer() { return *_mixer; }
    const AudioDevice& Device() const { return *_device; }
    bool IsSilent() const { return _device->IsSilent(); }
    int SampleRate() const { return _mixer->SampleRate(); }

    // A clip at the mixer's rate (throws AudioError naming the file).
    ClipPtr LoadClip(const std::string& path) const { return AudioClip::LoadFile(path, SampleRate()); }
    void Advance(double seconds) { _mixer->Advance(seconds); }

private:
    std::unique_ptr<AudioDevice> _device;
    std::unique_ptr<Mixer> _mixer;
};

}  // namespace engine
