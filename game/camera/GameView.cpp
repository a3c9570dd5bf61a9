#include "game/camera/GameView.h"

#include "game/flight/SkyboxHandler.h"

namespace game {

void GameView::SetVisual(const GameViewParameters& parameters) {
    if (_skyboxHandler) _skyboxHandler->Initialize(parameters.Sky());
    parameters.Fog().Apply();
}

}  // namespace game
