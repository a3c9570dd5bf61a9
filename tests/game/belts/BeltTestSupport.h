#pragma once
// Belts on a bare scene: configs written for the test (one level whose belt parameters the test
// chooses), a physics world, a point template and named materials, and builders for
// connectors, belts and simple one-box bones.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/physics/components/PhysicsComponents.h"
#include "game/belts/Belts.h"
#include "game/cargo/Layers.h"
#include "game/cargo/Ragdoll.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "tests/game/GameTestSupport.h"

namespace belttest {

using namespace game;
using nlohmann::json;

inline constexpr const char* kPointTemplate = "TestBeltPoint";

struct Connector {
    BeltConnector* connector = nullptr;
    Transform* rotator = nullptr;
    BoxCollider* collider = nullptr;
};

struct BeltEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    PhysicsModule& physics = engine->AddModule<PhysicsModule>();

    // `beltParameters`: the fields of the level's BeltParameters asset ("$type" is added).
    explicit BeltEnv(json beltParameters = json::object()) {
        namespace fs = std::filesystem;
        fs::create_directories(root / "Configs");
        fs::create_directories(root / "Levels");
        fs::create_directories(root / "Belts");
        beltParameters["$type"] = "BeltParameters";
        std::ofstream(root / "Belts/P.json") << beltParameters.dump();
        std::ofstream(root / "Levels/L.json") << R"({"$type": "LevelInfo", "beltParameters": "Belts/P"})";
        std::ofstream(root / "Configs/LevelsConfig.json") << R"({"$type": "LevelsConfig", "main": ["Levels/L"]})";
        std::ofstream(root / "Configs/GameConfig.json") << R"({"$type": "GameConfig"})";
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        RegisterBeltAssetTypes();
        Physics::SetGravity(Vector3(0.f));
        engine->RegisterTemplate(kPointTemplate, [](GameObject& r) {
            r.SetLayer(kBeltLayer);
            auto& body = r.Add<Rigidbody>();
            body.SetIsKinematic(true);
            auto& collider = r.Add<SphereCollider>();
            collider.SetRadius(0.035f);  // the game's bead: it takes hold 0.07 in front of it
            auto& point = r.Add<BeltPoint>();
            point._rigidbody = &body;
            point._collider = &collider;
            point._playerMask = kBeltRayMask;
        });
        for (const char* name : {"Dots", "Red", "Green", "Blue"}) {
            auto m = std::make_shared<Material>();
            m->name = name;
            NamedMaterials::Register(name, m);
        }
    }
    ~BeltEnv() { Resources::Clear(); }

    BeltParameters* Parameters() const { return CurrentBeltParameters(); }

    Connector MakeConnector(const std::string& name, const Vector3& at) {
        GameObject& go = engine->CreateObject(name);
        go.transform().SetPosition(at);
        Connector c;
        c.connector = &go.Add<BeltConnector>();
        c.rotator = &go.CreateChild("Rotator").transform();
        c.connector->rotator = c.rotator;
        GameObject& buckle = go.CreateChild("Buckle");
        c.collider = &buckle.Add<BoxCollider>();
        c.collider->SetSize(Vector3(0.05f));
        auto& physics = go.Add<BeltConnectorPhysics>();
        physics.Reset();
        c.connector->_physics = &physics;
        return c;
    }

    // A belt from `s` to `e` whose lines sit on children of their renderers' objects.
    Belt& MakeBelt(const std::string& name, const Connector& s, const Connector& e,
                   AnimationCurve curve = AnimationCurve::Constant(0.f, 1.f, 0.f)) {
        GameObject& go = engine->CreateObject(name);
        auto& belt = go.Add<Belt>();
        auto& generator = go.Add<BeltGenerator>();
        generator._pointTemplate = kPointTemplate;
        belt._generator = &generator;
        belt.start = s.connector;
        belt.end = e.connector;
        belt._curve = std::move(curve);
        for (const char* kind : {"Dot", "Tight"}) {
            GameObject& holder = go.CreateChild(kind);
            auto& renderer = holder.Add<BeltRenderer>();
            renderer._renderer = &holder.CreateChild("Line").Add<LineRenderer>();
            (std::string(kind) == "Dot" ? belt._dotRenderer : belt._tightRenderer) = &renderer;
        }
        return belt;
    }

    // A level being played, as far as the belts see it: the game controller's events with the
    // level started. The controller itself is held back from running the level loop.
    GameEventsHolder& StartLevel() {
        GameObject& go = engine->CreateObject("Logic");
        auto& events = go.Add<GameEventsHolder>();
        auto& logic = go.Add<GameLogic>();
        logic.SetEnabled(false);
        logic._events = &events;
        events.IsStarted = true;
        return events;
    }

    // A one-box bone of the cargo, kinematic unless told otherwise, registered by its first
    // frame.
    Bone& MakeBone(const std::string& name, const Vector3& at, const Vector3& half, bool kinematic = true) {
        GameObject& go = engine->CreateObject(name);
        go.SetLayer(kCargoLayer);
        go.transform().SetPosition(at);
        auto& body = go.Add<Rigidbody>();
        body.SetIsKinematic(kinematic);
        body.SetUseGravity(false);
        auto& box = go.Add<BoxCollider>();
        box.SetSize(half * 2.f);
        auto& physics = go.Add<BonePhysics>();
        physics.Reset();
        auto& bone = go.Add<Bone>();
        bone.Reset();
        return bone;
    }
};

}  // namespace belttest
