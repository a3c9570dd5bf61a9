// The cargo with the shipped content: dragged into place with a finger, strapped by the belts at
// the launch, held through the flight, lost when the belts are gone or when it falls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/CargoContent.h"
#include "content/GameContent.h"
#include "engine/scene/Camera.h"
#include "game/belts/BeltConnector.h"
#include "game/belts/Belts.h"
#include "game/camera/CameraHolder.h"
#include "game/cargo/Drag.h"
#include "game/cargo/Layers.h"
#include "game/cargo/Shipment.h"
#include "game/minigame/MinigameCommand.h"
#include "game/rocket/Rocket.h"
#include "tests/game/content/GameSceneSupport.h"
#include "tests/support/TestFinger.h"

using namespace game;

namespace {

constexpr int kLevelFourPassengers = 4;  // main level 5

struct CargoScene : gametest::SceneEnv {
    testsupport::TestFinger* finger = nullptr;
    bool lost = false;

    explicit CargoScene(int mainLevel = -1) : SceneEnv(mainLevel) {
        finger = &engine->AddModule<testsupport::TestFinger>();
        engine->Frame();
        engine->Frame();
        GameLogic::Instance->Events().Defeat.Subscribe([this] { lost = true; });
    }
    ShipmentHandler& Cargo() const { return *ShipmentHandler::Instance; }
    RocketBase& Rocket() const { return *LevelLogic::Instance->Rocket(); }
    bool Started() const { return GameLogic::Instance->Events().IsStarted; }
    void Launch() { GameLogic::Instance->States().TrySetNextState(); }
    // The launch, the tightening and the lift-off: the flight logic runs from here on.
    void LaunchAndFly() {
        Launch();
        Seconds(2.0 * content::kFlightDelay + 0.5);
    }
    int HoldingBelts() const {
        int n = 0;
        for (const auto& b : Rocket().Belts()->Belts())
            if (b && b->IsFilled() && b->IsHolding) ++n;
        return n;
    }
};

std::vector<Rigidbody*> Bodies(const ShipmentBase& s) {
    std::vector<Rigidbody*> out;
    for (const auto& b : s.Ragdoll()->_bones)
        if (b && b->Physics() && b->Physics()->rigidbody()) out.push_back(b->Physics()->rigidbody());
    return out;
}

DragElement* Handle(const ShipmentBase& s, const std::string& name) {
    for (const auto& e : s.Ragdoll()->dragElements)
        if (e && e->gameObject().name == name) return e.Get();
    return nullptr;
}

}  // namespace

TEST(CargoFlightTest, ADraggedHandFollowsTheFingerAndFreezesWhereItIsLeft) {
    CargoScene env;
    ASSERT_EQ(env.Cargo().Shipments.size(), 1u);
    ShipmentBase& passenger = *env.Cargo().Shipments[0];
    DragElement* hand = Handle(passenger, "LeftHand");
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(hand->gameObject().activeInHierarchy());  // the cargo can be placed
    Camera* camera = CameraHolder::Instance->MainCamera();
    const Vector3 start = hand->transform().position();
    const Vector3 s = camera->WorldToScreenPoint(start);
    const Vector2 from{s.x, s.y}, to{s.x - 120.f, s.y + 260.f};  // up and out

    env.finger->Add(InputEvent::Kind::PointerDown, from);
    env.finger->Add(InputEvent::Kind::PointerMove, from);
    for (int i = 1; i <= 20; ++i) {
        env.engine->Frame();
        env.finger->Add(InputEvent::Kind::PointerMove, from + (to - from) * (static_cast<float>(i) / 20.f));
    }
    env.Seconds(1.0);  // the finger rests there; the spring brings the hand to it
    for (Rigidbody* rb : Bodies(passenger)) EXPECT_FALSE(rb->isKinematic());  // the whole body swings along
    const Vector3 dragged = hand->transform().position();
    const Vector3 aim = camera->ScreenToWorldPoint({to.x, to.y, s.z});
    EXPECT_GT(dragged.y - start.y, 0.2f);
    EXPECT_LT(glm::distance(dragged, aim), glm::distance(start, aim) * 0.5f);
    env.Capture("cargo_drag_held");
    env.engine->Frame();

    env.finger->Add(InputEvent::Kind::PointerUp, to);
    env.engine->RunFrames(3);
    for (Rigidbody* rb : Bodies(passenger)) EXPECT_TRUE(rb->isKinematic());  // frozen in its new pose
    const Vector3 frozen = hand->transform().position();
    env.Seconds(1.0);
    EXPECT_LT(glm::distance(hand->transform().position(), frozen), 1e-4f);
    EXPECT_GT(frozen.y - start.y, 0.15f);
    EXPECT_NE(hand->_joint.Get(), nullptr);  // tied back by its stopper
    env.Capture("cargo_drag_released");
    env.engine->Frame();
}

TEST(CargoFlightTest, BeltsHoldFourPassengersThroughAMinuteOfFlight) {
    CargoScene env(kLevelFourPassengers);
    ASSERT_EQ(env.Cargo().Shipments.size(), 4u);
    std::vector<Vector3> placed;
    for (const auto& s : env.Cargo().Shipments) placed.push_back(s->transform().position());
    env.LaunchAndFly();
    env.Capture("cargo_belts_in_flight");
    EXPECT_EQ(env.HoldingBelts(), 4);
    for (int second = 0; second < 60; ++second) {
        env.Rocket().Fuel()->AddFuel(1.f);  // a player who keeps the tank full, without a miss
        env.Seconds(1.0);
        ASSERT_TRUE(env.Started()) << "at " << second << " s";
        ASSERT_EQ(env.Cargo().Shipments.size(), 4u) << "cargo lost at " << second << " s";
        for (size_t i = 0; i < placed.size(); ++i) {
            const ShipmentBase& s = *env.Cargo().Shipments[i];
            for (Rigidbody* rb : Bodies(s)) {
                const Vector3 p = rb->position();
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            }
            // On board: within half a unit of where it was strapped in.
            ASSERT_LT(glm::distance(s.transform().position(), placed[i]), 0.5f) << "shipment " << i << " at " << second;
        }
    }
    EXPECT_EQ(env.HoldingBelts(), 4);
}

TEST(CargoFlightTest, BeltRemovalsTakeTheBeltsOneByOneAndWithNoneLeftTheLevelIsLost) {
    CargoScene env(kLevelFourPassengers);
    env.LaunchAndFly();
    RemoveBeltCommand removal;  // the zone's command: no fuel, no progress, a belt off
    int holding = env.HoldingBelts();
    ASSERT_EQ(holding, 4);
    auto filled = [&] {
        int n = 0;
        for (const auto& b : env.Rocket().Belts()->Belts()) n += b->IsFilled() ? 1 : 0;
        return n;
    };
    while (holding > 0) {
        const int before = filled();
        removal.Execute();
        EXPECT_EQ(filled(), before - 1);  // one belt at a time
        EXPECT_TRUE(env.Started());
        env.Rocket().Fuel()->AddFuel(1.f);
        // The shake is over and the remaining belts hold again, each whose cargo is still at it:
        // a belt takes hold only of what touches it (a passenger slipped out below the last belt
        // of its shelf is not caught from afar).
        env.Seconds(1.0);
        if (!env.Started()) break;  // all the cargo fell off: lost that way
        holding = env.HoldingBelts();
        EXPECT_LE(holding, filled());
    }
    if (env.Started()) {
        removal.Execute();  // nothing holds the cargo any more
        EXPECT_FALSE(env.Started());
        for (const auto& s : env.Cargo().Shipments)
            for (Rigidbody* rb : Bodies(*s)) EXPECT_FALSE(rb->isKinematic());
    }
    EXPECT_TRUE(env.lost);
}

TEST(CargoFlightTest, TheLastShipmentFallingIntoTheGameOverVolumeLosesTheLevel) {
    CargoScene env;
    ShipmentBase* passenger = env.Cargo().Shipments[0].Get();
    env.LaunchAndFly();
    ASSERT_TRUE(env.Started());
    // Every belt off at once (as a failed flight does): the passenger falls off the rocket.
    env.Rocket().Belts()->RemoveAll();
    double fell = 0;
    while (env.Started() && fell < 6.0) {
        env.Rocket().Fuel()->AddFuel(1.f);
        env.Seconds(0.25);
        fell += 0.25;
    }
    EXPECT_FALSE(env.Started());
    EXPECT_TRUE(env.lost);
    EXPECT_TRUE(env.Cargo().Shipments.empty());
    ASSERT_NE(passenger, nullptr);
    EXPECT_LT(passenger->transform().position().y, -5.f);
    // Left behind with the ground, not carried on with the rocket.
    EXPECT_EQ(passenger->transform().parent(), &env.Cargo()._ground->transform());
}

// The buckles do not catch the cargo while it is dragged about: their colliders are off for
// the preparation and back on from the launch.
TEST(CargoFlightTest, TheBucklesCollideOnlyOnceTheCargoIsPlaced) {
    CargoScene env;
    auto buckleColliders = [&env] {
        std::vector<Collider*> out;
        for (const auto& belt : env.Rocket().Belts()->Belts())
            for (BeltConnector* c : {belt->start.Get(), belt->end.Get()})
                for (const auto& collider : c->Physics()->_colliders)
                    if (collider) out.push_back(collider.Get());
        return out;
    };
    ASSERT_FALSE(buckleColliders().empty());
    for (Collider* c : buckleColliders()) EXPECT_FALSE(c->enabled());
    env.Launch();
    env.engine->Frame();
    for (Collider* c : buckleColliders()) EXPECT_TRUE(c->enabled());
}

// A crate on any place of the rocket stands clear of the shelves, lips and rails, with its front
// where a passenger's is. Built reaching out the wrong way, its front was 0.18 before the place,
// inside the rail and the lip, and the launch shoved it 9 cm back as the two came apart.
TEST(CargoFlightTest, ACrateOnAnyPlaceOverlapsNoPartOfTheRocket) {
    CargoScene env;
    PlacementPointProvider& points = *env.Rocket().Points();
    std::vector<Transform*> places{points.Main()};
    for (const auto& p : points._additionalPoints) places.push_back(p.Get());
    std::vector<const char*> crates(content::kCrateTemplates.begin(), content::kCrateTemplates.end());
    crates.push_back(content::kFlagCrateTemplate);
    for (const char* name : crates)
        for (Transform* place : places) {
            SCOPED_TRACE(std::string(name) + " at " + place->gameObject().name);
            // As the level's shipments are placed: at the point, turned to face the belts.
            GameObject& crate = *env.engine->Instantiate(name);
            crate.transform().SetPosition(place->position());
            crate.transform().SetRotation(Quat::Euler({0.f, 180.f, 0.f}));
            Physics::SyncTransforms();
            const BoxCollider& box = *crate.Get<BoxCollider>();
            const Vector3 centre = crate.transform().TransformPoint(box.center());
            EXPECT_TRUE(Physics::OverlapBox(centre, box.size() * 0.5f, crate.transform().rotation(), 1u << kRocketLayer)
                            .empty());
            Destroy(crate);
            env.engine->Frame();
        }
}

// At the launch the cargo is weightless and limp while the belts close in. A shin set moving
// there (by a bead sweeping over it, or a knee left pressed into the rail coming free) comes to
// rest within centimetres; left with the preparation's damping it folded back at the knee, the
// foot 9 cm off before the lift-off.
TEST(CargoFlightTest, AShinShovedAtTheLaunchComesToRestWhileTheBeltsCloseIn) {
    CargoScene env;
    ASSERT_EQ(env.Cargo().Shipments.size(), 1u);
    ShipmentBase& passenger = *env.Cargo().Shipments[0];
    auto body = [&](BoneType type) -> Rigidbody* {
        for (const auto& b : passenger.Ragdoll()->_bones)
            if (b && b->Physics() && b->Physics()->ragdollType == type) return b->Physics()->rigidbody();
        return nullptr;
    };
    Rigidbody* shin = body(BoneType::LeftKnee);
    Rigidbody* foot = body(BoneType::LeftFoot);
    ASSERT_TRUE(shin && foot);
    env.Launch();
    env.engine->Frame();
    ASSERT_FALSE(shin->isKinematic());
    // Backwards, towards the hull: the way a knee pressed into the rail is pushed out.
    Vector3 back = env.Rocket().transform().position() - passenger.transform().position();
    back.y = 0.f;
    const Vector3 before = foot->position();
    shin->SetVelocity(glm::normalize(back) * 0.5f);
    env.Seconds(content::kFlightDelay * 0.8);  // still weightless
    EXPECT_LT(glm::distance(foot->position(), before), 0.05f);
}

// A row of the belt's beads and a body pressed into them, as the flight's gravity presses the
// cargo into its belts, with a pull along the belt of 0.8 of the press: the strap's grip holds it.
// With the cargo's 0.6 for friction it slid along the belt.
TEST(CargoFlightTest, TheBeltsGripABodyPressedIntoThemThatIsPulledAlongThem) {
    gametest::GameEnv env;
    env.engine->AddModule<PhysicsModule>(content::GameWorld());
    content::RegisterCargoTemplates(*env.engine);
    content::SetCargoLayerCollisions();
    for (int i = -2; i <= 2; ++i) {
        GameObject& bead = *env.engine->Instantiate(content::kBeltPointTemplate);
        bead.transform().SetPosition({0.1f * static_cast<float>(i), 0.f, 0.f});
    }
    GameObject& body = env.engine->CreateObject("Body");
    body.SetLayer(kCargoLayer);
    body.transform().SetPosition({0.f, 0.f, 0.035f + 0.07f});
    body.Add<BoxCollider>().SetSize({0.2f, 0.2f, 0.14f});
    Rigidbody& rb = body.Add<Rigidbody>();
    rb.SetMass(1.f);
    Physics::SetGravity({0.8f * 9.81f, 0.f, -9.81f});
    env.engine->RunFrames(30);  // pressed in and at rest
    const Vector3 pressed = rb.position();
    env.engine->RunFrames(120);
    EXPECT_LT(std::abs(rb.position().x - pressed.x), 0.01f);
}
