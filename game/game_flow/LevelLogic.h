#pragma once
// Chooses the current level from the saved counters and builds it at every preparation.
#include "game/game_flow/Configs.h"
#include "game/flight/Ground.h"
#include "game/common/ExtendedMono.h"

namespace game {

class RocketBase;
class RocketGenerator;
class ShipmentGenerator;

class LevelLogic : public Behaviour {
public:
    static LevelLogic* Instance;
    Event<> Prepared;
    Ref<Behaviour> _rocketGenerator;    // a RocketGenerator, set by the game scene's builder
    Ref<Behaviour> _shipmentGenerator;  // a ShipmentGenerator, set by the game scene's builder
    Ref<GroundMover> _ground;           // the launch site's, set by the game scene's builder

    GroundMover* Ground() const { return _ground.Get(); }

    // The rocket built for the current level.
    RocketBase* Rocket() const;
    void SetRocket(RocketBase* r);

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    // Computed at every read from the counters; corrects LevelNumber when it points nowhere.
    static LevelInfo* Info();
    // Builds the current level: the rocket, then its cargo, then the ground back in place.
    void OnGamePreparing();

private:
    Ref<Behaviour> _rocket;  // a RocketBase
};

}  // namespace game
