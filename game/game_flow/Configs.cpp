#include "game/game_flow/Configs.h"

#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/cargo/Shipment.h"
#include "game/game_flow/ScriptableEvents.h"
#include "game/skins/LevelPainter.h"
#include "game/skins/StoreItems.h"
#include "game/sound/SoundConfig.h"

namespace game {

std::vector<const UnlockSkinData*> UnlockConfig::GetLockedSkins() const {
    std::vector<const UnlockSkinData*> out;
    for (const UnlockSkinData& s : _skins)
        if (s.IsLocked()) out.push_back(&s);
    return out;
}

namespace {

// "<file>: <what is wrong>" for the configuration of class T, or empty when it loads as a T.
template <class T>
std::string ConfigProblem() {
    const std::string path = std::string("Configs/") + T::ShortName;
    const std::string file = (Resources::Root() / (path + ".json")).string();
    // What the file holds instead, when it was read: a missing file and a file of another
    // class get the same lookup message, this tells them apart.
    auto found = [&] {
        Asset* asset = Resources::Load(path);  // cached by the lookup, or still no file
        return asset ? " (its $type is \"" + asset->TypeName() + "\")" : std::string(" (there is no such file)");
    };
    try {
        if (ObjectConfig::GetConfig<T>()) return {};
    } catch (const AssetError& e) {
        return e.what();  // unreadable: already names the file and the field
    } catch (const std::runtime_error& e) {
        return file + ": " + e.what() + found();  // missing, or not a configuration at all
    }
    // Another configuration class under this name: the lookup answers none; say it as the
    // lookup says a name taken by something else.
    return file + ": Имя конфига " + T::FullName + " занято не конфигом" + found();
}

}  // namespace

void CheckConfigs() {
    for (const std::string& problem : {ConfigProblem<GameConfig>(), ConfigProblem<LevelsConfig>(), ConfigProblem<PopupsConfig>(),
                                       ConfigProblem<UnlockConfig>(), ConfigProblem<VisualConfig>()})
        if (!problem.empty()) throw AssetError(problem);
    // Without a main level the game has nothing to play after the tutorial and waits forever.
    if (ConfigHandler::Levels()->main.empty())
        throw AssetError((Resources::Root() / "Configs/LevelsConfig.json").string() +
                         ": $.main: no levels; expected a list of LevelInfo assets");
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
    RegisterLevelVisualAssetTypes();
    RegisterStoreAssetTypes();
}

}  // namespace game
