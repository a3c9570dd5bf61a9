#include "game/game_flow/GameLogic.h"

#include <algorithm>

#include "engine/store/Prefs.h"
#include "game/game_flow/Configs.h"

namespace game {

GameLogic* GameLogic::Instance = nullptr;

std::vector<IGenerator*>& GameLogic::Generators() {
    static PerEngine<std::vector<IGenerator*>> list;
    return list.Get();
}

bool GameLogic::IsTutorialCompleted() { return Prefs::HasKey("TUTORIAL_COMPLETED"); }
void GameLogic::SetIsTutorialCompleted(bool) { Prefs::SetInt("TUTORIAL_COMPLETED", 1); }

void GameLogic::OnCreate() {
    Instance = this;
    Application::SetTargetFrameRate(ConfigHandler::Main()->targetFrameRate);
}

}  // namespace game
