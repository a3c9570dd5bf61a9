#pragma once
// AudioSource: a behaviour that plays one clip at a time through a voice of the engine's mixer.
// The voice is made the first time the source plays (so templates and idle sources cost
// nothing) and freed, fading out, when the source is destroyed. What it reports (is playing,
// time) is the mixer's state, which moves on once a frame by the frame's real time, headless
// or not. In an engine without an AudioModule a source logs once and stays silent.
//
//   auto& src = go.Add<AudioSource>();
//   src.SetClip(AudioModule::Current()->LoadClip("Fly"));
//   src.SetLoop(true);
//   src.Play();
#include <cstdint>

#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioModule;

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    // A copy takes the settings, not the voice: it gets its own when it plays.
    AudioSource(const AudioSource& o);
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource() override;

    // Changing the clip stops the source and rewinds it.
    const ClipPtr& clip() const { return _def.clip; }
    void SetClip(ClipPtr clip);
    float volume() const { return _def.volume; }
    void SetVolume(float volume);  // 0..1
    float pitch() const { return _def.pitch; }
    void SetPitch(float pitch);
    bool loop() const { return _def.loop; }
    void SetLoop(bool loop);
    // A muted source keeps playing, silently, so unmuting picks up where it would be.
    bool mute() const { return _def.mute; }
    void SetMute(bool mute);
    AudioGroup group() const { return _def.group; }
    void SetGroup(AudioGroup group);
    // Plays each time the source becomes active and enabled.
    bool playOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool value) { _playOnAwake = value; }

    // From the start, or from where SetTime put it; a playing source restarts.
    void Play();
    void Stop();  // halts and rewinds
    bool isPlaying() const;
    // Play position in seconds (0 when stopped or ended).
    double time() const;
    void SetTime(double seconds);

    // The mixer voice, empty until the source first plays and after it is destroyed.
    VoiceId voice() const { return _voice; }

    void OnEnable() override;
    void OnDisable() override;  // an inactive object makes no sound
    void OnDestroy() override;

private:
    // The mixer holding this source's voice, or null when the voice is gone with its module.
    Mixer* VoiceMixer() const;
    // The voice, made with the current settings if there is none; empty without a module.
    VoiceId EnsureVoice();
    void ReleaseVoice();

    VoiceDef _def;
    bool _playOnAwake = true;
    VoiceId _voice;
    std::uint64_t _moduleSerial = 0;  // the module whose mixer holds _voice
};

}  // namespace engine
