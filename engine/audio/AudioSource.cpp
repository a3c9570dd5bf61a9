/*
 * Keeps a source's settings in _def and passes changes on to a mixer voice when there is one. Play
 * and SetTime obtain the voice through EnsureVoice, which creates it from _def, so settings made
 * earlier are not lost. Every use of an existing voice goes through VoiceMixer, which refuses a
 * voice that belongs to another module. Disabling stops the voice, and destruction gives it back.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioModule.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// One line per engine: a game built without audio should say so once, not once per click.
void WarnNoModule() {
    static PerEngine<bool> warned;
    if (warned.Get()) return;
    warned.Get() = true;
    Log::Warning("audio: this engine has no AudioModule, so audio sources stay silent");
}
}  // namespace

AudioSource::AudioSource(const AudioSource& o) : Behaviour(o), _def(o._def), _playOnAwake(o._playOnAwake) {}

AudioSource::~AudioSource() { ReleaseVoice(); }

Mixer* AudioSource::VoiceMixer() const {
    if (!_voice) return nullptr;
    AudioModule* module = AudioModule::Current();
    // Another module's mixer could have given out the same index and generation, so the id alone
    // does not prove whose voice it is.
    if (!module || module->Serial() != _moduleSerial) return nullptr;
    return &module->GetMixer();
}

VoiceId AudioSource::EnsureVoice() {
    if (Mixer* m = VoiceMixer(); m && m->IsValid(_voice)) return _voice;
    _voice = {};
    AudioModule* module = AudioModule::Current();
    if (!module) {
        WarnNoModule();
        return {};
    }
    _voice = module->GetMixer().CreateVoice(_def);  // empty (and logged) when all are taken
    _moduleSerial = module->Serial();
    return _voice;
}

// Runs from both OnDestroy and the destructor; clearing _voice makes the second call do nothing.
void AudioSource::ReleaseVoice() {
    if (Mixer* m = VoiceMixer()) m->DestroyVoice(_voice);
    _voice = {};
}

void AudioSource::SetClip(ClipPtr clip) {
    _def.clip = std::move(clip);
    if (Mixer* m = VoiceMixer()) m->SetClip(_voice, _def.clip);
}

void AudioSource::SetVolume(float volume) {
    _def.volume = std::clamp(volume, 0.f, 1.f);
    if (Mixer* m = VoiceMixer()) m->SetVolume(_voice, _def.volume);
}

void AudioSource::SetPitch(float pitch) {
    _def.pitch = pitch;
    if (Mixer* m = VoiceMixer()) {
        m->SetPitch(_voice, pitch);
        // With a voice, a pitch of 20 reads back as 16. Without one the given value stays in _def,
        // and CreateVoice limits it.
        _def.pitch = m->Pitch(_voice);  // the mixer's clamped value
    }
}

void AudioSource::SetLoop(bool loop) {
    _def.loop = loop;
    if (Mixer* m = VoiceMixer()) m->SetLoop(_voice, loop);
}

void AudioSource::SetMute(bool mute) {
    _def.mute = mute;
    if (Mixer* m = VoiceMixer()) m->SetMute(_voice, mute);
}

void AudioSource::SetGroup(AudioGroup group) {
    _def.group = group;
    if (Mixer* m = VoiceMixer()) m->SetGroup(_voice, group);
}

void AudioSource::Play() {
    if (isDestroying()) return;
    if (!_def.clip) return;  // nothing to play; no need for a voice
    // A non-empty voice means EnsureVoice found a module, so Current() is not null here.
    if (VoiceId v = EnsureVoice()) AudioModule::Current()->GetMixer().Play(v);
}

void AudioSource::Stop() {
    if (Mixer* m = VoiceMixer()) m->Stop(_voice);
}

bool AudioSource::isPlaying() const {
    Mixer* m = VoiceMixer();
    return m && m->IsPlaying(_voice);
}

double AudioSource::time() const {
    Mixer* m = VoiceMixer();
    return m ? m->Time(_voice) : 0.0;
}

void AudioSource::SetTime(double seconds) {
    if (!_def.clip || isDestroying()) return;
    // The position lives in the mixer, so seeking before the first Play needs a voice as well.
    if (VoiceId v = EnsureVoice()) AudioModule::Current()->GetMixer().SetTime(v, seconds);
}

void AudioSource::OnEnable() {
    // OnDisable rewinds, so a source switched off and on again starts from the top unless SetTime
    // moved it in between.
    if (_playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseVoice(); }

}  // namespace engine
