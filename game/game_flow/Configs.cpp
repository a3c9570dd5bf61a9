#include "game/game_flow/Configs.h"

#include "engine/assets/AssetTypes.h"
#include "game/cargo/Shipment.h"
#include "game/game_flow/ScriptableEvents.h"
#include "game/sound/SoundConfig.h"

namespace game {

std::vector<const UnlockSkinData*> UnlockConfig::GetLockedSkins() const {
    std::vector<const UnlockSkinData*> out;
    for (const UnlockSkinData& s : _skins)
        if (s.IsLocked()) out.push_back(&s);
    return out;
}

void RegisterGameAssetTypes() {
    EnumNames<ControlType>::Register({{"Taps", ControlType::Taps},
                                      {"LeftRigthSwipe", ControlType::LeftRigthSwipe},
                                      {"UpDownSwipe", ControlType::UpDownSwipe},
                                      {"SwipeTorsion", ControlType::SwipeTorsion}});
    EnumNames<SkinType>::Register({{"Player", SkinType::Player}, {"Rocket", SkinType::Rocket}});
    AssetTypes::Register<GameConfig>("GameConfig");
    AssetTypes::Register<LevelsConfig>("LevelsConfig");
    AssetTypes::Register<PopupsConfig>("PopupsConfig");
    AssetTypes::Register<VisualConfig>("VisualConfig");
    AssetTypes::Register<UnlockConfig>("UnlockConfig");
    AssetTypes::Register<LevelInfo>("LevelInfo");
    AssetTypes::Register<VisualData>("VisualData");
    AssetTypes::Register<SkinData>("SkinData");
    AssetTypes::Register<VoidEvent>("VoidEvent");
    // Each subsystem adds its own asset types below.
    RegisterSoundAssetTypes();
    RegisterMinigameAssetTypes();
    RegisterCargoAssetTypes();
    RegisterBeltAssetTypes();
}

}  // namespace game
