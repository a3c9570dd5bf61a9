#pragma once
// SoundFx: one sounding effect, copied from the effect template for every sound played. A
// one-shot removes itself shortly after its clip ends; a loop lives until it is stopped.
#include "engine/audio/AudioSource.h"
#include "game/common/Common.h"

namespace game {

class SoundFx : public Behaviour {
public:
    Ref<AudioSource> audioSource;  // set by the effect template's builder

    void OnCreate() override;
    void OnDestroy() override;

    void Play(ClipPtr clip, float volume);
    void Play(ClipPtr clip);
    void PlayLoop(ClipPtr clip, float volume);
    void StopLoop();
    void KillSoundFx();
    // Mutes the source while the player has sound switched off.
    void UpdateSound();

private:
    void StartAndExpire(const ClipPtr& clip);
    Routine KillAfter(float seconds);
    Connection _updateSound;
};

}  // namespace game
