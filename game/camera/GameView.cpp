/*
 * Hands a level's sky to the skybox handler, if there is one, then applies its fog.
 */
#include "game/camera/GameView.h"

#include "game/flight/SkyboxHandler.h"

namespace game {

void GameView::SetVisual(const GameViewParameters& parameters, std::string_view source) {
    if (_skyboxHandler) _skyboxHandler->Initialize(parameters.Sky(), source);
    parameters.Fog().Apply();
}

}  // namespace game
