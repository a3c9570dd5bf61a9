/*
 * Picks the level to play from the saved counters and rebuilds it at each preparation. Tutorial
 * levels come first; once their counter reaches the end of the list, the main counter decides. The
 * rocket, cargo and ground are then made ready in that order, and Prepared is raised last so its
 * subscribers find them in place.
 */
#include "game/game_flow/LevelLogic.h"

#include "game/cargo/Shipment.h"
#include "game/game_flow/Progress.h"
#include "game/game_flow/Generators.h"
#include "game/rocket/Rocket.h"

namespace game {

LevelLogic* LevelLogic::Instance = nullptr;

LevelInfo* LevelLogic::Info() {
    LevelsConfig* levels = ConfigHandler::Levels();
    int tutorial = GlobalParameters::LevelNumberTutorial();
    if (tutorial >= 0 && tutorial < static_cast<int>(levels->tutorial.size())) return levels->tutorial[tutorial].Get();
    int count = static_cast<int>(levels->main.size());
    const int stored = GlobalParameters::LevelNumber();
    int index = stored;
    // With five main levels, a stored 7 becomes 0, and so does a negative number.
    if (index < 0 || index >= count) index = 0;
    // Written back only when corrected: Info is read by every part that wants the level, and an
    // unchanged counter need not cost a store commit at each read.
    if (index != stored) GlobalParameters::SetLevelNumber(index);
    if (index < count && levels->main[index]) return levels->main[index].Get();
    // The chosen entry is unset, so the first set one from the start of the list is taken and
    // saved: with only entries 0 and 2 set, a stored 1 becomes 0.
    for (int i = 0; i < count; ++i)
        if (levels->main[i]) {
            GlobalParameters::SetLevelNumber(i);
            return levels->main[i].Get();
        }
    return nullptr;
}

// The cast relies on SetRocket being the only writer of the private _rocket.
RocketBase* LevelLogic::Rocket() const { return static_cast<RocketBase*>(_rocket.Get()); }
void LevelLogic::SetRocket(RocketBase* r) { _rocket = r; }

void LevelLogic::OnGamePreparing() {
    if (auto* gen = static_cast<RocketGenerator*>(_rocketGenerator.Get())) {
        gen->Clear();
        SetRocket(gen->Generate());
    }
    if (auto* gen = static_cast<ShipmentGenerator*>(_shipmentGenerator.Get())) {
        gen->Clear();
        ShipmentHandler* handler = ShipmentHandler::Instance;
        // Emptied together with the generator's cargo, so the handler keeps no pointers to
        // destroyed shipments.
        if (handler) handler->Shipments.clear();
        LevelInfo* info = Info();
        const int count = info ? static_cast<int>(info->shipments.size()) : 0;
        for (int i = 0; i < count; ++i) {
            ShipmentBase* shipment = gen->Generate(i);
            if (!shipment) continue;  // reported by the generator
            shipment->Initialize();
            if (handler) handler->Shipments.push_back(shipment);
        }
    }
    if (GroundMover* ground = Ground()) ground->ResetPosition();
    Prepared.Raise();
}

}  // namespace game
