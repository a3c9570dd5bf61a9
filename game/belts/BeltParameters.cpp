/*
 * Resolves belt settings for the rest of the game: materials by name, the current level's
 * parameters, and the types the config loader can create. Materials are looked up each time they
 * are asked for, so one registered late is still found. The table and the list of names already
 * reported are both kept per engine.
 */
#include "game/belts/BeltParameters.h"

#include <map>
#include <set>

#include "engine/assets/AssetReader.h"
#include "engine/assets/AssetTypes.h"
#include "game/belts/BeltPointBehaviors.h"
#include "game/game_flow/LevelLogic.h"

namespace game {

namespace {
std::map<std::string, std::shared_ptr<Material>, std::less<>>& MaterialTable() {
    static PerEngine<std::map<std::string, std::shared_ptr<Material>, std::less<>>> table;
    return table.Get();
}
std::set<std::string>& ReportedNames() {
    static PerEngine<std::set<std::string>> reported;
    return reported.Get();
}
}  // namespace

void NamedMaterials::Register(const std::string& name, std::shared_ptr<Material> material) {
    if (!material) {
        // Erasing rather than storing null makes the name count as unknown, so asking for it is
        // logged.
        MaterialTable().erase(name);
        return;
    }
    MaterialTable()[name] = std::move(material);
}

std::shared_ptr<Material> NamedMaterials::Find(const std::string& name) {
    auto& table = MaterialTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

std::shared_ptr<Material> NamedMaterial::Get() const {
    if (name.empty()) return nullptr;
    auto material = NamedMaterials::Find(name);
    // A belt drawn without its material looks unfinished: say which name the content lacks,
    // once, rather than every time a belt is laid.
    if (!material && ReportedNames().insert(name).second)
        Log::Error("Belt material \"" + name + "\" is not registered by the content");
    return material;
}

BeltParameters* CurrentBeltParameters() {
    // The parameters are read from the level on each call, so a change of level needs no reset
    // here.
    LevelInfo* info = LevelLogic::Info();
    return info ? info->beltParameters.Get() : nullptr;
}

// These names are the ones the data uses to choose a type, so they have to be registered before
// belt parameters are loaded, and renaming one breaks existing data.
void RegisterBeltAssetTypes() {
    AssetTypes::Register<BeltParameters>("BeltParameters");
    PolyTypes<BeltPointBehaviorBase>::Register<FixationBeltPointBehavior>("FixationBeltPointBehavior");
    PolyTypes<BeltPointBehaviorBase>::Register<SpringBeltPointBehavior>("SpringBeltPointBehavior");
}

}  // namespace game
