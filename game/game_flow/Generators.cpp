/*
 * Turns the template names in the current level's description into scene objects and destroys them
 * again before the next build. Order matters: cargo is placed on points of the rocket that
 * LevelLogic holds, so the rocket must be generated and handed to LevelLogic first. The generators
 * for surroundings and level blocks only clear. A separate check goes through the names of all
 * levels without building anything.
 */
#include "game/game_flow/Generators.h"

#include <algorithm>

#include "game/cargo/Shipment.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"

namespace game {

template <class T>
LevelInfo* Generator<T>::Info() {
    return LevelLogic::Info();
}
// Info is defined in this source file, so other files can rely only on the specialisations
// instantiated here. The ShipmentBase one comes from its use in ShipmentGenerator::Generate.
template class Generator<RocketBase>;
template class Generator<Transform>;
template class Generator<Level>;

// Overwrites _rocket without destroying the rocket before it, so Clear has to run first, as
// LevelLogic::OnGamePreparing makes sure.
RocketBase* RocketGenerator::Generate() {
    LevelInfo* info = Info();
    if (!info || info->rocket.empty()) return nullptr;
    GameObject* go = Instantiate(info->rocket);
    if (!go) return nullptr;
    go->transform().SetPosition(Vector3{0.f});
    auto* rocket = go->Get<RocketBase>();
    if (!rocket) Log::Error("template '" + info->rocket + "' of " + info->Path() + " has no rocket on its root");
    // The level's parts ride in the rocket's frame and are destroyed with it.
    for (const std::string& part : info->rocketParts) Instantiate(part, &go->transform());
    _rocket = rocket;
    return rocket;
}

void RocketGenerator::Clear() {
    if (_rocket) Destroy(_rocket->gameObject());
    _rocket = nullptr;
}

// With three shipments, index 0 gets the main point and indices 1 and 2 each ask for a random one.
// Null means either that there is no rocket or that no point was given.
Transform* ShipmentGenerator::GetSpawnPoint(int index) const {
    RocketBase* rocket = LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr;
    PlacementPointProvider* points = rocket ? rocket->Points() : nullptr;
    if (!points) return nullptr;
    return index == 0 ? points->Main() : points->Random();
}

ShipmentBase* ShipmentGenerator::Generate(int index) {
    LevelInfo* info = Info();
    if (!info || index < 0 || index >= static_cast<int>(info->shipments.size())) return nullptr;
    const std::string& name = info->shipments[size_t(index)];
    // The point is found before the template is instantiated, so a shipment without a place leaves
    // no object behind to destroy.
    Transform* point = GetSpawnPoint(index);
    if (!point) {
        // More cargo than free places: the level data asks for what the rocket cannot carry.
        Log::Error(info->Path() + ": shipment " + std::to_string(index) + " ('" + name +
                   "') has no free placement point on the rocket");
        return nullptr;
    }
    GameObject* go = Instantiate(name);
    if (!go) return nullptr;
    auto* shipment = go->Get<ShipmentBase>();
    if (!shipment) {
        Log::Error("template '" + name + "' of " + info->Path() + " has no shipment on its root");
        Destroy(go);
        return nullptr;
    }
    go->transform().SetPosition(point->position());
    go->transform().SetRotation(Quat::Euler(_initialAngles));
    go->transform().SetParent(point, true);
    if (RagdollHandler* ragdoll = shipment->Ragdoll()) ragdoll->SetUpSpringFreeze();
    _objectsInGame.push_back(shipment);
    return shipment;
}

void ShipmentGenerator::Clear() {
    // An entry reads as empty once its object is gone, which can happen to cargo because it hangs
    // on a rocket that is cleared earlier.
    for (auto& s : _objectsInGame)
        if (s) Destroy(s->gameObject());
    _objectsInGame.clear();
}

void EnvGenerate::OnDestroy() {
    auto& list = GameLogic::Generators();
    // The list holds interface pointers, so this is converted to the same type that OnCreate
    // stored. If no entry matches, the list stays as it was.
    list.erase(std::remove(list.begin(), list.end(), static_cast<IGenerator*>(this)), list.end());
}

void EnvGenerate::Clear() {
    for (auto& g : _inGameObject)
        if (g) Destroy(g.Get());
    _inGameObject.clear();
}

void LevelGenerator::Clear() {
    for (auto& l : _objectsInGame)
        if (l) Destroy(l->gameObject());
    _objectsInGame.clear();
}

// Goes on after a failure so that one run reports every missing name: a level lacking its rocket
// template and one part logs two errors, and the result is false. Unset level entries and empty
// names are passed over and do not count as errors.
bool ValidateLevels() {
    LevelsConfig* levels = ConfigHandler::Levels();
    bool ok = true;
    Engine& e = Engine::Current();
    for (auto* list : {&levels->tutorial, &levels->main})
        for (auto& ref : *list) {
            LevelInfo* info = ref.Get();
            if (!info) continue;
            auto check = [&](const std::string& name, const char* what) {
                if (name.empty() || e.HasTemplate(name)) return;
                Log::Error(info->Path() + ": " + what + " template '" + name + "' does not exist");
                ok = false;
            };
            check(info->rocket, "rocket");
            for (auto& s : info->shipments) check(s, "shipment");
            for (auto& p : info->rocketParts) check(p, "rocket part");
        }
    return ok;
}

}  // namespace game
