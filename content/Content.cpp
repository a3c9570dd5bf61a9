#include "content/Content.h"

#include "content/CargoContent.h"
#include "content/GameContent.h"
#include "content/LevelPartsContent.h"
#include "content/PhysicsTemplates.h"
#include "content/PopupContent.h"
#include "content/Scenes.h"
#include "content/TutorialContent.h"
#include "engine/assets/Resources.h"
#include "game/game_flow/Configs.h"

namespace content {

void Install(engine::Engine& engine, const std::string& assetsDir) {
    engine::Resources::SetRoot(assetsDir);
    engine::Resources::Clear();  // a fresh engine starts with freshly loaded assets
    game::RegisterGameAssetTypes();
    game::CheckConfigs();  // before any scene: bad data stops here, with nothing saved yet
    RegisterScenes(engine);
    RegisterPopupTemplates(engine);
    RegisterTutorialTemplate(engine);
    RegisterPhysicsTemplates(engine);
    RegisterRocketTemplates(engine);
    RegisterCargoTemplates(engine);
    RegisterRocketPartTemplates(engine);
}

}  // namespace content
