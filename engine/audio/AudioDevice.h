#pragma once
// AudioDevice: where the mix goes. The SDL device's thread pulls frames from the mixer's output
// ring and does nothing else; the silent device (headless runs, or no sound card) pulls nothing,
// and the mixer then advances its voices without mixing. Devices are opened before the mixer,
// because the mixer runs at the device's rate.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/SampleRing.h"

namespace engine {

struct AudioDeviceDef {
    bool silent = false;        // headless: no device at all
    int sampleRate = 48000;     // asked for; the device may give another
    int periodFrames = 512;     // frames per device callback, asked for
    double leadSeconds = 0.05;  // audio kept queued ahead of the device (on top of one period)
    const char* deviceName = nullptr;  // SDL output device; null for the system default
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual bool IsSilent() const = 0;
    virtual int SampleRate() const = 0;
    virtual std::string Description() const = 0;
    // Starts pulling from `ring` (stereo) until Stop or destruction; the ring must outlive that.
    virtual void Start(SampleRing& ring) = 0;
    virtual void Stop() = 0;
};

// The SDL device as asked for, or — when it is silent by request — the silent one. When no
// audio device can be opened, logs a warning saying why and returns the silent device.
std::unique_ptr<AudioDevice> OpenAudioDevice(const AudioDeviceDef& def);
std::unique_ptr<AudioDevice> MakeSilentAudioDevice(int sampleRate);
// The SDL device, or null with the reason in `error`.
std::unique_ptr<AudioDevice> OpenSdlAudioDevice(const AudioDeviceDef& def, std::string* error);

// Float mix to signed 16-bit, clipped and rounded, for devices that take s16.
void ConvertToS16(std::span<const float> in, std::int16_t* out);

}  // namespace engine
