#pragma once
// BackgroundSound: plays the catalogue's "BackgroundMusic" on its audio source once the sound
// system is ready, and keeps it muted while the player has music switched off.
#include "engine/audio/AudioSource.h"
#include "game/common/Common.h"

namespace game {

class BackgroundSound : public Behaviour {
public:
    static BackgroundSound* Instance;

    Ref<AudioSource> src;  // set by the scenes' sound content; may be empty

    void OnCreate() override;
    void OnDestroy() override;

    void UpdateMusic();
    // Called by the sound system when it has built its catalogue index.
    void SetBackground();

private:
    Connection _updateMusic;
};

}  // namespace game
