#pragma once
// Mixer: the audio server's voices and their mix. Everything here runs on the main thread:
// voices are created, started and stopped by game code, and `Advance(seconds)` — called once a
// frame with the frame's real (unscaled) time — moves every play cursor on by exactly that much
// audio, ends one-shots, and mixes the result into the output ring, which the device's thread
// only copies out of. So what the game reads (is playing, play position) depends only on the
// time it advanced, never on the device: a headless run with no device reads the same.
//
// Voices are named by ids with a generation: an id of a destroyed voice is detected, and every
// operation on it is a quiet no-op (getters answer as for a stopped voice).
//
//   MixerDef def;                      // defaults: 48 kHz, 64 voices
//   Mixer mixer(def);
//   VoiceDef v; v.clip = clip; v.loop = true; v.group = AudioGroup::Music;
//   VoiceId id = mixer.CreateVoice(v);
//   mixer.Play(id);
//   mixer.Advance(1.0 / 60);           // each frame
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SampleRing.h"

namespace engine {

// Volume groups, so a settings switch reaches everything already playing in that group.
enum class AudioGroup : std::uint8_t { Effects = 0, Music = 1 };
inline constexpr int kAudioGroupCount = 2;

struct VoiceId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(VoiceId, VoiceId) = default;
};

struct VoiceDef {
    ClipPtr clip;
    float volume = 1;    // 0..1
    float pitch = 1;     // playback speed, 0..16 (2 = an octave up, twice as short)
    bool loop = false;
    bool mute = false;
    AudioGroup group = AudioGroup::Effects;
};

struct MixerDef {
    int sampleRate = 48000;
    int maxVoices = 64;
    // Volume changes, mutes and cut-offs (stop, pause, destroy, restart) ramp over this long so
    // they never click; 0 makes every change a step.
    double fadeSeconds = 0.005;
    double bufferSeconds = 0.5;  // capacity of the output ring
    // false when no device listens (headless): voices advance exactly as when mixing, without
    // the mixing work.
    bool render = true;
};

struct MixerStats {
    int voicesInUse = 0;
    int voicesPlaying = 0;
    std::uint64_t framesMixed = 0;
    std::uint64_t framesDropped = 0;  // mixed audio the device had no room for, or skipped
    std::uint64_t underruns = 0;      // device periods that found the ring dry
};

class Mixer {
public:
    explicit Mixer(const MixerDef& def = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int SampleRate() const { return _sampleRate; }
    static constexpr int Channels() { return 2; }  // the mix is always stereo
    bool IsRendering() const { return _render; }
    SampleRing& Output() { return _ring; }

    // A stopped voice; an empty id (logged) when all voices are taken.
    VoiceId CreateVoice(const VoiceDef& def = {});
    // Frees the voice; if it was playing it fades out over the fade time.
    void DestroyVoice(VoiceId id);
    bool IsValid(VoiceId id) const;

    // Changing the clip stops the voice and rewinds it.
    void SetClip(VoiceId id, ClipPtr clip);
    ClipPtr Clip(VoiceId id) const;
    void SetVolume(VoiceId id, float volume);
    float Volume(VoiceId id) const;
    void SetPitch(VoiceId id, float pitch);
    float Pitch(VoiceId id) const;
    void SetLoop(VoiceId id, bool loop);
    bool Loop(VoiceId id) const;
    void SetMute(VoiceId id, bool mute);  // a muted voice keeps playing, silently
    bool Mute(VoiceId id) const;
    void SetGroup(VoiceId id, AudioGroup group);
    AudioGroup Group(VoiceId id) const;

    // Starts from the current position (0 unless SetTime moved it, or where Pause left it);
    // a voice already playing restarts from the beginning. Nothing happens without a clip.
    void Play(VoiceId id);
    void Stop(VoiceId id);    // halts and rewinds
    void Pause(VoiceId id);   // halts, keeps the position; Play or Resume continue
    void Resume(VoiceId id);  // continues a paused voice; nothing otherwise
    bool IsPlaying(VoiceId id) const;  // false once a one-shot has played to its end
    bool IsPaused(VoiceId id) const;
    // Play position in seconds / in frames of the clip (0 once stopped or ended).
    double Time(VoiceId id) const;
    std::int64_t Position(VoiceId id) const;
    void SetTime(VoiceId id, double seconds);  // clamped into the clip

    void SetMasterVolume(float volume);  // 0..1, all voices
    float MasterVolume() const { return _master; }
    void SetGroupVolume(AudioGroup group, float volume);  // 0..1, acts on playing voices at once
    float GroupVolume(AudioGroup group) const { return _groupVolume[static_cast<int>(group)]; }

    // Moves every playing voice on by `seconds` of audio (fractions of a frame carry over to
    // the next call) and, when rendering, mixes it into Output(). Allocation-free. The mix is
    // exact up to ±0.8 and bends smoothly toward ±1 above that.
    void Advance(double seconds);

    MixerStats Stats() const;

private:
    enum class State : std::uint8_t { Free, Stopped, Playing, Paused };
    struct Voice {
        ClipPtr clip;
        std::uint64_t cursor = 0;  // 32.32 fixed-point frame of the clip
        std::uint64_t step = 0;    // cursor advance per output frame
        float volume = 1, pitch = 1;
        float gain = 0;            // gain applied at the last frame mixed
        bool loop = false, mute = false;
        bool snapGain = false;     // started from the top: take the target gain at once
        AudioGroup group = AudioGroup::Effects;
        State state = State::Free;
        std::uint32_t generation = 1;
    };
    // The last few milliseconds of a voice that was cut off, fading to silence.
    struct Tail {
        ClipPtr clip;
        std::uint64_t cursor = 0, step = 0;
        float gain = 0;
        bool loop = false;
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void UpdateStep(Voice& v) const;
    float TargetGain(const Voice& v) const;
    void CutOff(Voice& v);  // hands the sounding voice to a tail
    void AdvanceVoices(std::int64_t frames, float* mix);
    // Moves a cursor on by `frames` output frames, adding the clip's samples to `mix` (when
    // not null) with the gain ramping from `gain` toward `target`. Returns false when a
    // one-shot ran out.
    bool RunCursor(const AudioClip& clip, std::uint64_t& cursor, std::uint64_t step, bool loop,
                   std::int64_t frames, float* mix, float& gain, float target) const;

    int _sampleRate;
    bool _render;
    float _gainRate;  // largest gain change per frame (fade ramps)
    float _master = 1;
    std::array<float, kAudioGroupCount> _groupVolume{1, 1};
    double _carry = 0;
    std::uint64_t _framesMixed = 0;
    std::vector<Voice> _voices;
    std::vector<std::uint32_t> _freeVoices;  // stack of free indices
    std::vector<Tail> _tails;
    std::vector<float> _chunk;
    SampleRing _ring;
};

}  // namespace engine
