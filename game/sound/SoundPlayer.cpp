/*
 * Forwards sound requests by name to the one registered SoundSystem and holds the two events
 * through which a settings change reaches live sounds. The system registers itself once its index
 * is built; until then requests find none and end here. The events do not depend on it, so
 * listeners may subscribe before a system exists.
 */
#include "game/sound/SoundPlayer.h"

#include "game/sound/SoundSystem.h"

namespace game {

namespace {
// Statics of the run, started clean by each new engine.
struct SoundPlayerState {
    Ref<SoundSystem> soundSystem;
    Event<> UpdateSound;
    Event<> UpdateMusic;
};
PerEngine<SoundPlayerState> g_state;
}  // namespace

SoundSystem* SoundPlayer::System() { return g_state->soundSystem.Get(); }

void SoundPlayer::PlaySoundFx(const std::string& soundName) {
    if (soundName == "-") return;
    if (SoundSystem* s = System()) s->PlaySoundFx(soundName);
}

void SoundPlayer::PlayLoopFX(const std::string& soundName) {
    if (soundName == "-") return;
    if (SoundSystem* s = System()) s->PlayLoopFx(soundName);
}

void SoundPlayer::StopLoopFX(const std::string& soundName) {
    if (soundName == "-") return;
    if (SoundSystem* s = System()) s->StopLoop(soundName);
}

const SoundContainer* SoundPlayer::getContainer(const std::string& name_) {
    SoundSystem* s = System();
    return s ? s->GetContainer(name_) : nullptr;
}

void SoundPlayer::PlayNotRepeatSoundFx(const std::string& soundName) {
    if (SoundSystem* s = System()) s->PlayNotRepeatSoundFx(soundName);
}

void SoundPlayer::PlayNotPlaying(const std::string& soundName) {
    if (SoundSystem* s = System()) s->PLayNotPlaying(soundName);
}

// Decides whether new effects start at all. Muting those already sounding follows a different key,
// "SoundState", through the sound event.
void SoundPlayer::SetSoundEnabled(bool soundEnabled) {
    if (SoundSystem* s = System()) s->SetSoundEnabled(soundEnabled);
}

void SoundPlayer::SetMusicEnabled(bool) {}

void SoundPlayer::Initialize() { g_state->soundSystem = FindObjectOfType<SoundSystem>(); }

void SoundPlayer::Initialize(SoundSystem* system) { g_state->soundSystem = system; }

// Both events are raised even if one switch changed: listeners read the stored value again, so an
// extra call does no more than set the same mute.
void SoundPlayer::InvokeEvents() {
    g_state->UpdateMusic.Raise();
    g_state->UpdateSound.Raise();
}

// The caller keeps the connection and must disconnect it before anything the callback captures is
// destroyed.
Connection SoundPlayer::AddUpdateSound(Callback callback) { return g_state->UpdateSound.Subscribe(std::move(callback)); }

Connection SoundPlayer::AddUpdateMusic(Callback callback) { return g_state->UpdateMusic.Subscribe(std::move(callback)); }

}  // namespace game
