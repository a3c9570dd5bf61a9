#pragma once
// A started level for the flight's feedback: the game controller over configs written for the
// test (50 frames a second, so one frame is one physics step), a rocket with belts whose points
// can be watched, a camera with a shake, the main shaker, and cargo whose bones feel a shake.
// There is no screen of popups, so the level starts in the first frame.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetReader.h"
#include "engine/assets/Resources.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/physics/components/PhysicsComponents.h"
#include "engine/physics/components/PhysicsModule.h"
#include "game/belts/Belts.h"
#include "game/cargo/Shipment.h"
#include "game/flight/Shake.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/minigame/FuelMinigameProgress.h"
#include "game/rocket/Rocket.h"
#include "tests/game/GameFlowRig.h"
#include "tests/game/GameTestSupport.h"

namespace flighttest {

using namespace game;
using nlohmann::json;

inline constexpr int kFps = 50;

// Cargo with only the ragdoll that a shake reaches.
class TestShipment : public ShipmentBase {
public:
    void Initialize() override {}
    void EnableDrag() override {}
    void DisableDrag() override {}
    void ActivateRigid(const std::vector<BoneType>&, MoveTypePelv) override {}
    void EnableRagdoll() override { ++ragdollOns; }
    void DisableRagdoll() override { ++ragdollOffs; }
    int ragdollOns = 0, ragdollOffs = 0;
};

// Deep-merges `patch` into `base`: a test names only the settings it is about.
inline void Merge(json& base, const json& patch) {
    for (auto& [key, value] : patch.items()) {
        if (value.is_object() && base.contains(key) && base[key].is_object())
            Merge(base[key], value);
        else
            base[key] = value;
    }
}

struct FlightOptions {
    json config = json::object();  // merged over FlightEnv::DefaultConfig
    int beltCount = 2;
    int shipmentCount = 2;
    int hitsToWin = 3;
};

struct FlightEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    GameLogic* logic = nullptr;
    GameEventsHolder* events = nullptr;
    GameStateHandler* states = nullptr;
    FlightState* flight = nullptr;  // its delay is 0.2 s
    LevelLogic* level = nullptr;
    Rocket* rocket = nullptr;
    BeltsHandler* belts = nullptr;
    std::vector<Ref<BeltPoint>> beltPoints;  // one point per belt, in belt order
    ShipmentHandler* shipments = nullptr;
    std::vector<Rigidbody*> bones;        // one bone per shipment
    ShakeParameters shake;
    VirtualCamera* camera = nullptr;
    CameraShake* cameraShake = nullptr;
    MainShaker* shaker = nullptr;
    FuelMinigameProgress* progress = nullptr;

    // The one shake key set: a curve that is 2 for its first half second, then 0 at 1 s.
    static json DefaultConfig() {
        return {{"$type", "GameConfig"},
                {"targetFrameRate", kFps},
                {"cameraShake",
                 {{"amplitudeByRealTime", json::array({json::array({0, 2, 0, 0}), json::array({0.5, 2, 0, 0}),
                                                       json::array({1, 0, 0, 0})})},
                  {"endlessShaking", {{"enabled", true}, {"amplitude", 0.6}}},
                  {"increasingRate", 1},
                  {"decreasingRate", 3}}}};
    }

    explicit FlightEnv(const FlightOptions& o = {}) {
        engine->AddModule<PhysicsModule>();
        json config = DefaultConfig();
        Merge(config, o.config);
        WriteConfigs(config, o.hitsToWin);
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        RegisterBeltAssetTypes();
        shake._randomDirection = false;
        shake.forceMode = ForceMode::VelocityChange;
        shake._force = {1.f, 2.f, 3.f};
        BuildFlow();
        BuildRocket(o.beltCount);
        BuildCargo(o.shipmentCount);
        BuildCamera();
        // No screen: the level starts at once. The preparation lays the belts and sets the
        // cargo's drag, which these stand-ins without connectors or ragdoll data report.
        LogCapture quiet;
        engine->Frame();
    }
    ~FlightEnv() { Resources::Clear(); }

    void WriteConfigs(const json& config, int hitsToWin) {
        std::filesystem::create_directories(root / "Configs");
        std::filesystem::create_directories(root / "Levels");
        std::ofstream(root / "Configs/GameConfig.json") << config.dump();
        std::ofstream(root / "Configs/Belts.json")
            << R"({"$type": "BeltParameters", "behavior": {"$type": "FixationBeltPointBehavior"}})";
        std::ofstream(root / "Levels/L0.json")
            << json{{"$type", "LevelInfo"}, {"hitsToWin", hitsToWin}, {"beltParameters", "Configs/Belts"}}.dump();
        std::ofstream(root / "Configs/LevelsConfig.json")
            << R"({"$type": "LevelsConfig", "main": ["Levels/L0"], "tutorial": []})";
    }

    void BuildFlow() {
        const gametest::GameFlowRig rig = gametest::BuildGameFlow(*engine, 0.2f);
        level = rig.level;
        flight = rig.flight;
        events = rig.events;
        logic = rig.logic;
        states = rig.states;
    }

    void BuildRocket(int beltCount) {
        GameObject& r = engine->CreateObject("Rocket");
        rocket = &r.Add<Rocket>();
        auto& tank = r.Add<FuelStorage>();
        tank.Init();
        rocket->_fuel = &tank;
        auto& movement = r.Add<RocketMovement>();
        movement._motion = std::make_shared<FakeMotion>();
        rocket->_movement = &movement;
        rocket->_rotation = &r.Add<RocketRotation>();
        belts = &r.Add<BeltsHandler>();
        rocket->_belts = belts;
        for (int i = 0; i < beltCount; ++i) {
            GameObject& b = r.CreateChild("Belt" + std::to_string(i));
            auto& belt = b.Add<Belt>();
            auto& generator = b.Add<BeltGenerator>();
            generator.isFilled = true;
            belt._generator = &generator;
            auto& point = b.CreateChild("Point").Add<BeltPoint>();
            point.Init(belt);
            generator.Bones.emplace_back(&point);
            beltPoints.push_back(&point);
            belts->_belts.emplace_back(&belt);
        }
        LevelLogic::Instance->SetRocket(rocket);
    }

    void BuildCargo(int shipmentCount) {
        shipments = &engine->CreateObject("Shipments").Add<ShipmentHandler>();
        for (int i = 0; i < shipmentCount; ++i) {
            GameObject& s = engine->CreateObject("Shipment" + std::to_string(i));
            auto& shipment = s.Add<TestShipment>();
            auto& provider = s.Add<RagdollParametersProvider>();
            provider._shakeParameters = AssetRef<ShakeParameters>("test shake", &shake);
            auto& ragdoll = s.Add<RagdollHandler>();
            ragdoll._parameters = &provider;
            GameObject& boneObject = s.CreateChild("Pelvis");
            boneObject.transform().SetPosition({3.f * static_cast<float>(i), 10.f, 0.f});
            auto& body = boneObject.Add<Rigidbody>();
            body.SetUseGravity(false);
            body.SetIsKinematic(true);
            boneObject.Add<SphereCollider>();
            auto& physics = boneObject.Add<BonePhysics>();
            physics._rigidbody = &body;
            auto& bone = boneObject.Add<Bone>();
            bone._physics = &physics;
            ragdoll._bones.emplace_back(&bone);
            shipment.ragdollHandler = &ragdoll;
            shipments->Shipments.emplace_back(&shipment);
            bones.push_back(&body);
        }
    }

    void BuildCamera() {
        GameObject& c = engine->CreateObject("VirtualCamera");
        c.SetActive(false);
        camera = &c.Add<VirtualCamera>();
        camera->noise.enabled = true;
        camera->noise.amplitudeGain = 0.f;
        cameraShake = &c.Add<CameraShake>();
        c.SetActive(true);
        shaker = &engine->CreateObject("Shaker").Add<MainShaker>();
        shaker->_cameraShake = cameraShake;
        progress = &engine->CreateObject("Progress").Add<FuelMinigameProgress>();
    }

    void Frames(int n) { engine->RunFrames(n); }
    float Gain() const { return camera->noise.amplitudeGain; }
    // The points of the belts that are looking for a bone to hold (reconnected).
    int ConnectingPoints() const {
        int n = 0;
        for (const Ref<BeltPoint>& p : beltPoints) n += p && p->_rayDetectState ? 1 : 0;
        return n;
    }
};

}  // namespace flighttest
