// The SDL output device. Its callback runs on SDL's audio thread and only copies frames out of
// the mixer's ring (converting to s16 when the device wants that); all mixing happened on the
// main thread already, so the callback never waits on game code.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {
namespace {

// Owns one SDL playback device from Open until destruction. Start lends it a ring and Stop takes
// the ring back, so the device can be started again later; the caller must keep the ring alive
// until Stop returns.
class SdlAudioDevice final : public AudioDevice {
public:
    static std::unique_ptr<AudioDevice> Open(const AudioDeviceDef& def, std::string* error);
    ~SdlAudioDevice() override;

    bool IsSilent() const override { return false; }
    // The rate SDL settled on, which may differ from the one requested, so callers must read it
    // here and not from the def.
    int SampleRate() const override { return _spec.freq; }
    std::string Description() const override;
    void Start(SampleRing& ring) override;
    void Stop() override;

private:
    SdlAudioDevice() = default;
    // Static because SDL takes a plain function pointer; the object travels in the userdata
    // argument.
    static void Callback(void* self, Uint8* stream, int bytes);
    void Fill(Uint8* stream, int bytes);

    SDL_AudioDeviceID _id = 0;
    SDL_AudioSpec _spec{};
    std::string _name;
    std::int64_t _leadFrames = 0;
    SampleRing* _ring = nullptr;  // guarded by the device lock (the callback runs under it)
    std::vector<float> _scratch;  // s16 devices: one period of float frames
};

std::unique_ptr<AudioDevice> SdlAudioDevice::Open(const AudioDeviceDef& def, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = def.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // The clamp comes before the cast because the field is 16 bits wide: 100000 becomes 8192,
    // where a bare cast would wrap it to 34464.
    want.samples = static_cast<Uint16>(std::clamp(def.periodFrames, 64, 8192));
    want.callback = &SdlAudioDevice::Callback;
    // SDL keeps this raw address for the callback, so the object must not move. Handing the
    // unique_ptr to the caller leaves the object where it is.
    want.userdata = device.get();
    // Float or s16 stereo at whatever rate the hardware likes; anything else SDL converts.
    device->_id = SDL_OpenAudioDevice(def.deviceName, 0, &want, &device->_spec,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE);
    if (device->_id != 0 && device->_spec.format != AUDIO_F32SYS && device->_spec.format != AUDIO_S16SYS) {
        SDL_CloseAudioDevice(device->_id);
        // Reopening without the format flag makes SDL convert from the float samples asked for,
        // which leaves Fill with just two formats to handle.
        device->_id = SDL_OpenAudioDevice(def.deviceName, 0, &want, &device->_spec, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (device->_id == 0) {
        *error = std::string("SDL_OpenAudioDevice: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    device->_name = std::string(driver ? driver : "?") + (def.deviceName ? std::string(" '") + def.deviceName + "'" : "");
    // The lead in frames plus one device period, at the rate actually obtained: 0.05 s at 48000 Hz
    // with a 1024-frame period gives 2400 + 1024 = 3424.
    device->_leadFrames = static_cast<std::int64_t>(def.leadSeconds * device->_spec.freq) + device->_spec.samples;
    // Two floats per stereo frame, allocated here so that the audio thread does not have to.
    if (device->_spec.format == AUDIO_S16SYS) device->_scratch.resize(static_cast<size_t>(device->_spec.samples) * 2);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing the device ends the callbacks, which use the members, before those members are
    // destroyed.
    SDL_CloseAudioDevice(_id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioDevice::Description() const {
    return "SDL " + _name + ", " + std::to_string(_spec.freq) + " Hz " +
           (_spec.format == AUDIO_F32SYS ? "float" : "s16") + " stereo, " + std::to_string(_spec.samples) +
           " frames a period";
}

void SdlAudioDevice::Start(SampleRing& ring) {
    // The ring is set under the device lock and before unpausing, so the first running callback
    // already sees it.
    SDL_LockAudioDevice(_id);
    _ring = &ring;
    SDL_UnlockAudioDevice(_id);
    SDL_PauseAudioDevice(_id, 0);
}

void SdlAudioDevice::Stop() {
    SDL_PauseAudioDevice(_id, 1);
    // Taking the lock waits for a callback in progress. Once the pointer is cleared, no later
    // callback can reach the ring, and the caller may destroy it.
    SDL_LockAudioDevice(_id);
    _ring = nullptr;
    SDL_UnlockAudioDevice(_id);
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioDevice*>(self)->Fill(stream, bytes);
}

void SdlAudioDevice::Fill(Uint8* stream, int bytes) {
    // Zero bytes are silence in float and in s16 alike, so this case needs no format check.
    if (!_ring) {
        SDL_memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    if (_spec.format == AUDIO_F32SYS) {
        // A stereo float frame takes 8 bytes, so a request of 8192 bytes pulls 1024 frames
        // straight into SDL's buffer.
        _ring->PullForDevice(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)), _leadFrames);
        return;
    }
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    std::int64_t frames = bytes / static_cast<int>(2 * sizeof(std::int16_t));
    const std::int64_t piece = static_cast<std::int64_t>(_scratch.size() / 2);
    // Works in pieces no larger than the scratch buffer, so a request longer than one period is
    // still filled completely.
    while (frames > 0) {
        const std::int64_t n = std::min(frames, piece);
        _ring->PullForDevice(_scratch.data(), n, _leadFrames);
        ConvertToS16(std::span<const float>(_scratch.data(), static_cast<size_t>(n * 2)), out);
        out += n * 2;
        frames -= n;
    }
}

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(const AudioDeviceDef& def, std::string* error) {
    // Open writes its message through the pointer unconditionally, so a caller that passes null
    // gets a throwaway string.
    std::string ignored;
    return SdlAudioDevice::Open(def, error ? error : &ignored);
}

}  // namespace engine
