/*
 * Wires a device to a mixer and takes them apart in a safe order. The device is opened first
 * because its actual rate and silence shape the mixer, and it starts pulling only once the mixer's
 * ring exists.
 */
#include "engine/audio/AudioServer.h"

#include "engine/core/Log.h"

namespace engine {

AudioServer::AudioServer(const AudioServerDef& def) {
    AudioDeviceDef deviceDef;
    deviceDef.silent = def.headless;
    deviceDef.sampleRate = def.sampleRate;
    deviceDef.periodFrames = def.periodFrames;
    deviceDef.leadSeconds = def.leadSeconds;
    _device = OpenAudioDevice(deviceDef);

    MixerDef mixerDef;
    mixerDef.sampleRate = _device->SampleRate();
    mixerDef.maxVoices = def.maxVoices;
    mixerDef.fadeSeconds = def.fadeSeconds;
    mixerDef.render = !_device->IsSilent();
    _mixer = std::make_unique<Mixer>(mixerDef);
    _device->Start(_mixer->Output());
    if (!def.headless) Log::Info("audio: " + _device->Description());
}

AudioServer::~AudioServer() {
    // The device's thread reads the mixer's ring: silence it before the ring goes.
    _device->Stop();
    // Members are destroyed in reverse order, which would take the mixer first, so the device is
    // released by hand.
    _device.reset();
}

}  // namespace engine
