#pragma once
// A level being prepared with real passengers: the game controller over configs written for
// the test (no screen, so the level starts in the first frame), the shipment handler, the
// touch handler and the main camera looking at the cargo from the front, gravity off as in the
// preparation, a kinematic deck to stand on, and a finger the test moves.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/PhysicsTemplates.h"
#include "engine/assets/Resources.h"
#include "engine/physics/components/PhysicsComponents.h"
#include "engine/scene/Camera.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiModule.h"
#include "game/camera/CameraHolder.h"
#include "game/cargo/Drag.h"
#include "game/cargo/Layers.h"
#include "game/cargo/Shipment.h"
#include "game/cargo/Triggers.h"
#include "game/common/ComponentStorage.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/input/TouchHandlers.h"
#include "tests/game/GameFlowRig.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestFinger.h"

namespace cargotest {

using namespace game;

// Values with which a finger visibly pulls a limb and the released limb stays put.
inline DragParameters TunedDrag() {
    DragParameters p;
    p.moverParameters.mass = 1.f;
    p.moverParameters.spring = 500.f;
    p.moverParameters.springSpine = 300.f;
    p.moverParameters.damper = 20.f;
    p.moverParameters.drag = 5.f;
    p.moverParameters.angularDrag = 5.f;
    p.jointStopperParameters.mass = 0.1f;
    p.jointStopperParameters.spring = 50.f;
    p.jointStopperParameters.damper = 2.f;
    p.jointStopperParameters.drag = 1.f;
    p.jointStopperParameters.angularDrag = 1.f;
    return p;
}

// The parameter assets of one passenger, owned by the test.
struct PassengerAssets {
    RagdollParameters defaults;  // emptied: the template's own values stay
    RagdollParameters fly;
    DragParameters drag = TunedDrag();
    ShakeParameters shake;
    PassengerAssets() { defaults.ragdollData.clear(); }
};

// One passenger shipment as the game's templates wire it: the humanoid ragdoll, a Bone and
// BonePhysics on every bone, drag handles on the left hand, the spine and the head.
struct Passenger {
    GameObject* root = nullptr;
    Shipment* shipment = nullptr;
    RagdollHandler* ragdoll = nullptr;
    DragRigidHandler* drag = nullptr;
    RagdollParametersProvider* provider = nullptr;
    DragElement* hand = nullptr;   // on the left elbow (the forearm)
    DragElement* spine = nullptr;  // IsSpine
    DragElement* head = nullptr;

    GameObject& BoneObject(BoneType t) const { return *content::FindRagdollBone(*root, static_cast<int>(t)); }
    Rigidbody& Body(BoneType t) const { return *BoneObject(t).Get<Rigidbody>(); }
};

inline DragElement& AddHandle(GameObject& bone, const char* name, const Vector3& local, bool spine) {
    GameObject& anchor = bone.CreateChild(std::string(name) + "Anchor");
    anchor.transform().SetLocalPosition(local);
    GameObject& handle = bone.CreateChild(name);
    handle.transform().SetLocalPosition(local);
    handle.SetLayer(kDragLayer);
    auto& sphere = handle.Add<SphereCollider>();
    sphere.SetRadius(0.09f);
    sphere.SetIsTrigger(true);
    auto& element = handle.Add<DragElement>();
    element.IsSpine = spine;
    element.DragObject = bone.Get<Bone>();
    element.ConnectedAnchor = &anchor.transform();
    handle.SetActive(false);  // touchable only while dragging is enabled
    return element;
}

inline Passenger MakePassenger(PassengerAssets& assets, const Vector3& at, const char* name = "Passenger") {
    Passenger p;
    GameObject& root = Engine::Current().CreateObject(name);
    root.SetActive(false);
    content::BuildHumanoidRagdoll(root);
    root.tag = "Player";
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        GameObject& bone = *content::FindRagdollBone(root, i);
        bone.SetLayer(kCargoLayer);
        auto& physics = bone.Add<BonePhysics>();
        physics.ragdollType = static_cast<BoneType>(i);
        physics.Reset();
        bone.Add<Bone>().Reset();
    }
    p.root = &root;
    p.hand = &AddHandle(p.BoneObject(BoneType::LeftElbow), "HandHandle", {0.f, -0.2f, 0.f}, false);
    p.spine = &AddHandle(p.BoneObject(BoneType::MiddleSpine), "SpineHandle", {0.f, 0.15f, -0.1f}, true);
    p.head = &AddHandle(p.BoneObject(BoneType::Head), "HeadHandle", {0.f, 0.12f, -0.05f}, false);

    p.provider = &root.Add<RagdollParametersProvider>();
    p.provider->_defaultParameters = AssetRef<RagdollParameters>("Test/Defaults", &assets.defaults);
    p.provider->_flyParameters = AssetRef<RagdollParameters>("Test/Fly", &assets.fly);
    p.provider->_dragParameters = AssetRef<DragParameters>("Test/Drag", &assets.drag);
    p.provider->_shakeParameters = AssetRef<ShakeParameters>("Test/Shake", &assets.shake);
    p.ragdoll = &root.Add<RagdollHandler>();
    p.ragdoll->_parameters = p.provider;
    p.ragdoll->Reset();
    p.drag = &root.Add<DragRigidHandler>();
    p.drag->_ragdoll = p.ragdoll;
    p.drag->_parametersProvider = p.provider;
    p.shipment = &root.Add<Shipment>();
    p.shipment->ragdollHandler = p.ragdoll;
    p.shipment->logicElements.emplace_back(p.drag);
    root.transform().SetPosition(at);
    root.SetActive(true);
    return p;
}

struct CargoEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    testsupport::TestFinger& finger = engine->AddModule<testsupport::TestFinger>();
    UiModule& ui = engine->AddModule<UiModule>();
    PhysicsModule& physics = engine->AddModule<PhysicsModule>();
    GameLogic* logic = nullptr;
    GameEventsHolder* events = nullptr;
    ShipmentHandler* handler = nullptr;
    TouchHandlersUpdater* touches = nullptr;
    Camera* camera = nullptr;
    Transform* ground = nullptr;
    std::vector<std::unique_ptr<PassengerAssets>> assets;

    CargoEnv() {
        std::filesystem::create_directories(root / "Configs");
        std::filesystem::create_directories(root / "Levels");
        std::ofstream(root / "Configs/GameConfig.json") << R"({"$type": "GameConfig"})";
        std::ofstream(root / "Levels/L0.json") << R"({"$type": "LevelInfo"})";
        std::ofstream(root / "Configs/LevelsConfig.json")
            << R"({"$type": "LevelsConfig", "main": ["Levels/L0"], "tutorial": []})";
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        RegisterCargoAssetTypes();
        Physics::SetGravity(Vector3(0.f));

        GameObject& cam = engine->CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.transform().SetPosition({0.f, 0.9f, -3.f});
        camera = &cam.Add<Camera>();
        engine->CreateObject("CameraRig").Add<CameraHolder>()._mainCamera = camera;

        GameObject& deck = engine->CreateObject("Deck");
        deck.SetLayer(kRocketLayer);
        deck.transform().SetPosition({0.f, -0.1f, 0.f});
        deck.Add<BoxCollider>().SetSize({4.f, 0.2f, 2.f});
        deck.Add<Rigidbody>().SetIsKinematic(true);
        ground = &engine->CreateObject("Ground").transform();

        // Subscribers first: the controller's first frame starts the level.
        touches = &engine->CreateObject("Touches").Add<TouchHandlersUpdater>();
        touches->handlers[0].touchMask = kTouchMask;
        handler = &engine->CreateObject("Shipments").Add<ShipmentHandler>();
        handler->_ground = ground;

        const gametest::GameFlowRig rig = gametest::BuildGameFlow(*engine);
        events = rig.events;
        logic = rig.logic;
    }
    ~CargoEnv() { Resources::Clear(); }

    // A passenger made and listed as the level construction does it. `tune`, if given, may
    // change the passenger's parameter assets and its objects before its stoppers are made.
    using Tune = std::function<void(Passenger&, PassengerAssets&)>;
    Passenger Add(const Vector3& at, const char* name = "Passenger", const Tune& tune = {}) {
        assets.push_back(std::make_unique<PassengerAssets>());
        Passenger p = MakePassenger(*assets.back(), at, name);
        if (tune) tune(p, *assets.back());
        p.ragdoll->SetUpSpringFreeze();
        p.shipment->Initialize();
        handler->Shipments.emplace_back(p.shipment);
        return p;
    }

    // Starts the level and lets the handles come alive; the cargo stands frozen.
    void Start() {
        engine->Frame();
        ASSERT_TRUE(events->IsStarted);
        handler->EnableDrag();
        handler->DisableRagdoll();
        engine->Frame();
    }

    void Frames(int n) { engine->RunFrames(n); }
    Vector2 ScreenOf(const Vector3& world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Down(Vector2 at) { finger.Add(InputEvent::Kind::PointerDown, at); }
    void Move(Vector2 at) { finger.Add(InputEvent::Kind::PointerMove, at); }
    void Up(Vector2 at) { finger.Add(InputEvent::Kind::PointerUp, at); }
    TouchHandler& Touch() { return touches->handlers[0]; }
    static int CountNamed(GameObject& under, std::string_view name) {
        int n = under.name == name ? 1 : 0;
        for (Transform* c : under.transform().children()) n += CountNamed(c->gameObject(), name);
        return n;
    }
    int CountRootsNamed(std::string_view name) const {
        int n = 0;
        for (Transform* r : engine->ActiveScene().Roots())
            if (r->gameObject().name == name) ++n;
        return n;
    }
};

// Two passengers side by side, listed and the level started: the set-up of every test about
// more than one shipment on board.
class TwoPassengers : public ::testing::Test {
protected:
    void SetUp() override { env.Start(); }

    CargoEnv env;
    Passenger a = env.Add({-0.6f, 0.725f, 0.f}, "A");
    Passenger b = env.Add({0.6f, 0.725f, 0.f}, "B");
};

}  // namespace cargotest
