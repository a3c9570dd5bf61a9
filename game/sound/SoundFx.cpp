/*
 * Plays one clip on the effect's audio source and, for a one-shot, starts a timed routine that
 * destroys the whole object. Loops get no timer and stay until StopLoop. Creation subscribes to
 * the sound event and also reads the switch once, so an effect made while sound is off starts
 * muted.
 */
#include "game/sound/SoundFx.h"

#include "engine/store/Prefs.h"
#include "game/sound/SoundPlayer.h"

namespace game {

namespace {
// Time the effect outlives its clip, so the voice's own fade-out is never cut short.
constexpr float kKillDelay = 0.1f;
}  // namespace

void SoundFx::OnCreate() {
    _updateSound = SoundPlayer::AddUpdateSound([this] { UpdateSound(); });
    UpdateSound();
}

void SoundFx::OnDestroy() { SoundPlayer::RemoveUpdateSound(_updateSound); }

void SoundFx::UpdateSound() {
    if (audioSource) audioSource->SetMute(Prefs::GetInt("SoundState", 1) == 0);
}

void SoundFx::Play(ClipPtr clip, float volume) {
    if (!clip || !audioSource) return;
    audioSource->SetClip(clip);
    audioSource->SetVolume(volume);
    audioSource->SetLoop(false);
    StartAndExpire(clip);
}

// Keeps the volume and loop setting the source already has; the other overload sets both.
void SoundFx::Play(ClipPtr clip) {
    if (!clip || !audioSource) return;
    audioSource->SetClip(clip);
    StartAndExpire(clip);
}

// Callers must have checked the clip and the source. A clip of 1.5 seconds is removed after 1.6,
// counted from the start of play.
void SoundFx::StartAndExpire(const ClipPtr& clip) {
    audioSource->Play();
    StartRoutine(KillAfter(static_cast<float>(clip->Length()) + kKillDelay));
}

void SoundFx::PlayLoop(ClipPtr clip, float volume) {
    if (!clip || !audioSource) return;
    audioSource->SetClip(clip);
    audioSource->SetVolume(volume);
    audioSource->SetLoop(true);
    audioSource->Play();
}

void SoundFx::StopLoop() { Destroy(gameObject()); }

void SoundFx::KillSoundFx() { Destroy(gameObject()); }

Routine SoundFx::KillAfter(float seconds) {
    co_await Seconds{seconds};
    KillSoundFx();
}

}  // namespace game
