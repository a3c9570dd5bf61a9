/*
 * Gives one audio source a randomly chosen clip and keeps its mute in step with the stored music
 * switch. The sound system calls SetBackground through Instance at the end of its own OnCreate, so
 * this object must exist by then to get that call.
 */
#include "game/sound/BackgroundSound.h"

#include "engine/store/Prefs.h"
#include "game/common/CollectionExtensions.h"
#include "game/sound/SoundConfig.h"
#include "game/sound/SoundPlayer.h"

namespace game {

BackgroundSound* BackgroundSound::Instance = nullptr;

void BackgroundSound::OnCreate() {
    Instance = this;
    _updateMusic = SoundPlayer::AddUpdateMusic([this] { UpdateMusic(); });
    // The event reports later changes; the state at creation has to be read here.
    UpdateMusic();
}

void BackgroundSound::OnDestroy() {
    SoundPlayer::RemoveUpdateMusic(_updateMusic);
    if (Instance == this) Instance = nullptr;
}

void BackgroundSound::UpdateMusic() {
    if (src) src->SetMute(Prefs::GetInt("MusicState", 1) == 0);
}

void BackgroundSound::SetBackground() {
    if (!src) return;
    const SoundContainer* container = SoundPlayer::getContainer("BackgroundMusic");
    if (!container) return;
    src->SetClip(CollectionExtensions::RandomElement(container->clips).Get());
    src->SetVolume(container->Volume);
    src->Play();
}

}  // namespace game
