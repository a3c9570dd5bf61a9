#pragma once
// BackgroundMusic: marks its music object to survive scene loads. The scene that makes it may
// be loaded again (the developer tools reload the boot scene); the copy that reload makes
// removes itself at once, so the tune already playing goes on alone instead of doubling.
// Keep it the first behaviour on its object: the copy is gone before the others on it wake.
#include "game/common/Common.h"

namespace game {

class BackgroundMusic : public Behaviour {
public:
    void OnCreate() override;

private:
    static Ref<BackgroundMusic> s_playing;  // the one that survives; empty when there is none
};

}  // namespace game
