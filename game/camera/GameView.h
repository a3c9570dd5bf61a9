#pragma once
// A level's look as its description gives it: the sky over the climb and the fog. The game
// controller shows it when it prepares a level.
#include <string_view>

#include "game/camera/GameViewParameters.h"
#include "game/common/Common.h"

namespace game {

class SkyboxHandler;

class GameView : public Behaviour {
public:
    Ref<SkyboxHandler> _skyboxHandler;  // set by the game scene's builder

    // The sky first, then the fog: on with the level's colour and distances, or off. `source`
    // names the level asset the view came from, for the sky's log.
    virtual void SetVisual(const GameViewParameters& parameters, std::string_view source = {});
};

}  // namespace game
