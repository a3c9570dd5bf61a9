// Points of a fastened belt finding the bones in front of them and holding them.
#include <filesystem>
#include <fstream>

#include "engine/core/Time.h"
#include "game/flight/Shake.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"
#include "tests/game/belts/BeltTestSupport.h"

using namespace belttest;

namespace {
json Spring(float spring = 1000.f, float damper = 0.1f, float maxDistance = 0.1f, float tolerance = 0.025f) {
    return {{"$type", "SpringBeltPointBehavior"},
            {"_parameters",
             {{"spring", spring}, {"damper", damper}, {"maxDistance", maxDistance}, {"minDistance", 0.f},
              {"tolerance", tolerance}}}};
}
const json kFixation = {{"$type", "FixationBeltPointBehavior"}};

// A straight belt of ten points along x from -0.5 to 0.5 at z = 0, and a box 0.44 wide whose
// front face is at z = 0.05, just behind the belt: the rays of points 3 to 7 meet it, the others
// pass it by.
struct HoldEnv : BeltEnv {
    Belt* belt = nullptr;
    Bone* bone = nullptr;
    explicit HoldEnv(json behavior, bool withBone = true) : BeltEnv(json{{"behavior", std::move(behavior)}}) {
        StartLevel();
        auto s = MakeConnector("S", {-0.5f, 0.f, 0.f});
        auto e = MakeConnector("E", {0.5f, 0.f, 0.f});
        belt = &MakeBelt("Belt", s, e);
        if (withBone) {
            bone = &MakeBone("Bone", {0.f, 0.f, 0.15f}, {0.22f, 0.2f, 0.1f}, false);
        } else {
            GameObject& crate = engine->CreateObject("NoBone");
            crate.SetLayer(kCargoLayer);
            crate.transform().SetPosition({0.f, 0.f, 0.15f});
            crate.Add<BoxCollider>().SetSize({0.44f, 0.4f, 0.2f});
        }
        belt->Generate(0.f);
        engine->Frame();  // the bone registers itself at its first frame
    }
    BeltPoint& Point(int i) const { return *belt->_generator->Bones[i]; }
    static bool InFront(int i) { return i >= 3 && i <= 7; }
};
}  // namespace

TEST(BeltPointTest, FixationPinsTheBoneAndOnlyPointsWithCargoInFrontStopLooking) {
    HoldEnv env(kFixation);
    Rigidbody& body = *env.bone->Physics()->rigidbody();
    body.SetIsKinematic(true);
    env.belt->StartTighten(1.f);
    // The flight makes the cargo simulated right after fastening: the first rays come after
    // that, so the pin holds.
    body.SetIsKinematic(false);
    EXPECT_FALSE(env.belt->IsHolding);
    env.engine->RunFrames(2);
    EXPECT_TRUE(body.isKinematic());
    EXPECT_TRUE(env.bone->IsAttached);
    EXPECT_TRUE(env.belt->IsHolding);
    env.engine->RunFrames(20);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(env.Point(i)._rayDetectState, !HoldEnv::InFront(i)) << i;  // the others keep casting
        EXPECT_EQ(env.Point(i).AttachedBone(), HoldEnv::InFront(i) ? env.bone : nullptr) << i;
    }

    // Letting go leaves the bone pinned; only a ragdoll operation frees it.
    env.belt->Disconnect();
    EXPECT_FALSE(env.belt->IsHolding);
    EXPECT_FALSE(env.bone->IsAttached);
    EXPECT_TRUE(body.isKinematic());
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(env.Point(i)._rayDetectState) << i;

    // Connected again, the points find the bone again.
    env.belt->StartConnect();
    env.engine->RunFrames(2);
    EXPECT_TRUE(env.belt->IsHolding);
    EXPECT_TRUE(env.bone->IsAttached);
}

TEST(BeltPointTest, SpringTiesEachPointToTheSpotItsRayHit) {
    HoldEnv env(Spring(800.f, 0.5f, 0.05f, 0.01f));
    Rigidbody& body = *env.bone->Physics()->rigidbody();
    env.belt->StartTighten(1.f);
    env.engine->RunFrames(2);
    EXPECT_FALSE(body.isKinematic());
    EXPECT_TRUE(env.belt->IsHolding);
    for (int i = 0; i < 10; ++i) {
        auto joints = env.Point(i).gameObject().GetAll<SpringJoint>();
        if (!HoldEnv::InFront(i)) {
            EXPECT_TRUE(joints.empty()) << i;
            continue;
        }
        ASSERT_EQ(joints.size(), 1u) << i;
        SpringJoint& j = *joints[0];
        EXPECT_EQ(env.Point(i)._springJoint.Get(), &j);
        EXPECT_EQ(j.connectedBody(), &body);
        EXPECT_EQ(j.anchor(), Vector3(0.f));
        EXPECT_FALSE(j.autoConfigureConnectedAnchor());
        // The hit spot on the front face, in the bone's own space.
        const float x = env.Point(i).transform().position().x;
        // (Ray hits on boxes come back within a few millimetres of the face.)
        EXPECT_NEAR(glm::distance(j.connectedAnchor(), Vector3(x, 0.f, -0.1f)), 0.f, 0.01f) << i;
        EXPECT_EQ(j.spring(), 800.f);
        EXPECT_EQ(j.damper(), 0.5f);
        EXPECT_EQ(j.maxDistance(), 0.05f);
        EXPECT_EQ(j.minDistance(), 0.f);
        EXPECT_EQ(j.tolerance(), 0.01f);
    }
}

// A point takes hold of a bone only within its bead's width (0.07 for the test's bead): caught
// further off, the spring would be tied out there and pull the bone in.
struct ReachCase {
    float gap;  // from the points' centres to the bone's front face
    bool holds;
};

class BeltPointReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(BeltPointReach, TakesHoldOnlyOfABoneItTouches) {
    const ReachCase c = GetParam();
    HoldEnv env(Spring());
    env.bone->transform().SetPosition({0.f, 0.f, c.gap + 0.1f});
    env.belt->StartTighten(1.f);
    env.engine->RunFrames(5);
    EXPECT_EQ(env.belt->IsHolding, c.holds);
    EXPECT_EQ(env.bone->IsAttached, c.holds);
    for (int i = 3; i <= 7; ++i) {
        SpringJoint* spring = env.Point(i)._springJoint.Get();
        EXPECT_EQ(spring != nullptr, c.holds) << i;
        EXPECT_EQ(env.Point(i)._rayDetectState, !c.holds) << i;  // the others keep looking
        if (spring) {
            EXPECT_NEAR(spring->currentDistance(), c.gap, 0.005f) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, BeltPointReach,
                         ::testing::Values(ReachCase{0.04f, true}, ReachCase{0.065f, true}, ReachCase{0.09f, false},
                                           ReachCase{0.3f, false}, ReachCase{12.9f, false}));

// The bead a spring ties to a bone stays solid to it: pushed at the belt, the bone stops at the
// beads instead of passing through to the far side, where the spring would hold it as well.
TEST(BeltPointTest, AHeldBoneCannotPassThroughTheBelt) {
    HoldEnv env(Spring());
    Rigidbody& body = *env.bone->Physics()->rigidbody();
    env.belt->StartTighten(1.f);
    env.engine->RunFrames(3);
    ASSERT_TRUE(env.bone->IsAttached);
    body.SetVelocity({0.f, 0.f, -1.f});
    env.engine->RunFrames(30);
    // Its front face (0.1 in front of its centre) still behind the beads (radius 0.035 at z 0).
    EXPECT_GT(body.position().z - 0.1f, 0.03f);
}

TEST(BeltPointTest, APointLettingGoRemovesOnlyItsOwnSpring) {
    HoldEnv env(Spring());
    env.belt->StartTighten(1.f);
    env.engine->RunFrames(2);
    env.Point(5).DisableDetectCollision();
    EXPECT_FALSE(env.belt->IsHolding);  // any point letting go clears it
    env.engine->Frame();
    EXPECT_TRUE(env.Point(5).gameObject().GetAll<SpringJoint>().empty());
    for (int i : {3, 4, 6, 7}) {
        auto joints = env.Point(i).gameObject().GetAll<SpringJoint>();
        ASSERT_EQ(joints.size(), 1u) << i;
        EXPECT_TRUE(joints[0]->isInWorld()) << i;
    }
    // Looking again replaces a point's spring rather than adding a second one.
    env.Point(4).EnableDetectCollision();
    env.engine->RunFrames(2);
    EXPECT_EQ(env.Point(4).gameObject().GetAll<SpringJoint>().size(), 1u);
    env.belt->Disconnect();
    env.engine->Frame();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(env.Point(i).gameObject().GetAll<SpringJoint>().empty()) << i;
}

TEST(BeltPointTest, SpringsHoldAFallingBoneAtThePoints) {
    HoldEnv env(Spring());
    Physics::SetGravity({0.f, -9.81f, 0.f});
    Rigidbody& body = *env.bone->Physics()->rigidbody();
    body.SetUseGravity(true);
    body.SetMass(3.125f);
    env.belt->StartTighten(1.f);
    // Free, it would fall some twenty units in two seconds. Held, it swings on the five springs,
    // each hit spot staying about the free 0.1 (and tolerance) from its point.
    float farthest = 0.f;
    for (int f = 0; f < 120; ++f) {
        env.engine->Frame();
        for (int i = 3; i <= 7; ++i) farthest = std::max(farthest, env.Point(i)._springJoint->currentDistance());
    }
    EXPECT_LT(farthest, 0.2f);
    EXPECT_GT(farthest, 0.1f);  // it did hang on them
    EXPECT_GT(body.transform().position().y, -0.35f);
    // The points stay where the belt put them.
    EXPECT_NEAR(env.Point(5).transform().position().y, 0.f, 1e-5f);
}

// A limb caught at the far edge of a point's reach is drawn in to the bead gently: the game's
// springs (1000 N/m, slack to the bead's surface) pulled a forearm straight in at metres a second
// and flung it through the belt.
TEST(BeltPointTest, ABoneCaughtAtTheEdgeOfTheReachIsDrawnInGently) {
    HoldEnv env(Spring(1000.f, 0.5f, 0.035f, 0.f));
    Rigidbody& body = *env.bone->Physics()->rigidbody();
    body.SetMass(0.15f);
    env.bone->transform().SetPosition({0.f, 0.f, 0.065f + 0.1f});
    env.belt->StartTighten(1.f);
    float fastest = 0.f;
    for (int f = 0; f < 60; ++f) {
        env.engine->Frame();
        fastest = std::max(fastest, glm::length(body.velocity()));
    }
    ASSERT_TRUE(env.bone->IsAttached);
    EXPECT_LT(fastest, 2.f * BeltPoint::kDrawInSpeed);
    EXPECT_NEAR(body.position().z - 0.1f, 0.035f, 0.005f);  // at the beads' surface
}

// The belts the levels fasten hold a bone where their beads caught it. With a free range reaching
// past the bead (the springs slack until the spot was 0.1 off), a body pressed into the belt rolled
// along it all flight, its feet creeping 4 cm a second, and nothing pulled it back.
class ShippedBeltHold : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedBeltHold, AHeldBoneStaysWhereTheBeltCaughtIt) {
    std::ifstream file(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets/Belts" / (std::string(GetParam()) + ".json"));
    const json behavior = json::parse(file).at("behavior");
    HoldEnv env(behavior);
    Rigidbody& body = *env.bone->Physics()->rigidbody();
    // Touching the beads, as the flight's pull leaves the cargo.
    env.bone->transform().SetPosition({0.f, 0.f, 0.035f + 0.1f});
    env.belt->StartTighten(1.f);
    env.engine->RunFrames(3);
    ASSERT_TRUE(env.bone->IsAttached);
    const Vector3 caught = body.position();
    // A steady pull along the belt, as a body leaning on it feels.
    Physics::SetGravity({1.5f, 0.f, 0.f});
    body.SetUseGravity(true);
    env.engine->RunFrames(180);
    EXPECT_LT(std::abs(body.position().x - caught.x), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Assets, ShippedBeltHold, ::testing::Values("Springy", "HoldFast", "Crossed"));

TEST(BeltPointTest, AColliderWithoutABoneLeavesThePointLooking) {
    HoldEnv env(kFixation, false);
    env.belt->StartTighten(1.f);
    env.engine->RunFrames(5);
    EXPECT_FALSE(env.belt->IsHolding);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(env.Point(i)._rayDetectState) << i;
        EXPECT_EQ(env.Point(i).AttachedBone(), nullptr) << i;
    }
}

TEST(BeltPointTest, WithoutABehaviourPointsNeverLook) {
    HoldEnv env(nullptr);
    env.belt->StartTighten(1.f);
    env.engine->RunFrames(3);
    EXPECT_FALSE(env.belt->IsHolding);
    EXPECT_FALSE(env.bone->IsAttached);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(env.Point(i)._rayDetectState) << i;
    env.belt->IsHolding = true;
    env.belt->Disconnect();  // changes nothing without a behaviour
    EXPECT_TRUE(env.belt->IsHolding);
}

TEST(BeltPointTest, ARemovalShakesTheOtherBeltsLooseForHalfASecond) {
    HoldEnv env(kFixation);
    GameObject& level = env.engine->CreateObject("Level");
    auto& logic = level.Add<LevelLogic>();
    auto& rocket = level.Add<Rocket>();
    auto& handler = level.Add<BeltsHandler>();
    rocket._belts = &handler;
    logic.SetRocket(&rocket);
    level.Add<MainShaker>();
    ASSERT_EQ(MainShaker::Instance, level.Get<MainShaker>());
    int defeats = 0;
    GameLogic::Instance->Events().Defeat.Subscribe([&] { ++defeats; });

    std::vector<Belt*> belts{env.belt};
    // Each laid 0.1 further out, on buckles 0.1 further back, so all come to rest at the bone (as
    // the rocket's belts do).
    for (int k = 1; k < 3; ++k) {
        auto s = env.MakeConnector("S" + std::to_string(k), {-0.5f, 0.f, 0.1f * k});
        auto e = env.MakeConnector("E" + std::to_string(k), {0.5f, 0.f, 0.1f * k});
        belts.push_back(&env.MakeBelt("Belt" + std::to_string(k), s, e));
        belts.back()->Generate(-0.1f * k);
    }
    for (Belt* b : belts) handler._belts.emplace_back(b);
    env.engine->Frame();
    handler.Fasten(1.f);
    env.engine->RunFrames(2);
    for (Belt* b : belts) ASSERT_TRUE(b->IsHolding);

    auto holding = [&] {
        int n = 0;
        for (Belt* b : belts) n += b->IsFilled() && b->IsHolding;
        return n;
    };
    auto filled = [&] {
        int n = 0;
        for (Belt* b : belts) n += b->IsFilled();
        return n;
    };
    handler.TryRemoveRandom();
    EXPECT_EQ(filled(), 2);
    EXPECT_EQ(holding(), 0);  // the shake lets go of the cargo
    env.engine->RunFrames(40);
    EXPECT_EQ(holding(), 2);  // and takes hold again half a second later

    handler.TryRemoveRandom();
    EXPECT_EQ(filled(), 1);
    env.engine->RunFrames(10);
    EXPECT_EQ(defeats, 0);
    handler.TryRemoveRandom();  // within the shake nothing holds: the level is lost
    EXPECT_EQ(defeats, 1);
    EXPECT_EQ(filled(), 1);
}

TEST(BeltPointTest, ARemovalAsTheFlightBeginsFindsNothingHoldingYet) {
    HoldEnv env(kFixation);
    auto& handler = env.engine->CreateObject("Handler").Add<BeltsHandler>();
    handler._belts.emplace_back(env.belt);
    int defeats = 0;
    GameLogic::Instance->Events().Defeat.Subscribe([&] { ++defeats; });
    handler.Fasten(1.f);
    handler.TryRemoveRandom();
    EXPECT_EQ(defeats, 1);
    EXPECT_TRUE(env.belt->IsFilled());
}

namespace {
// A bone in front of the belt that cannot be held yet: registered, but without a body to pin
// or to tie a spring to.
struct UnheldCase {
    const char* name;
    bool withPhysics;  // a BonePhysics without a body, or none at all
};

class BeltPointUnheld : public ::testing::TestWithParam<UnheldCase> {};

TEST_P(BeltPointUnheld, ABoneWithoutABodyLeavesThePointLookingUntilItHasOne) {
    HoldEnv env(kFixation, false);
    GameObject& crate = *env.engine->ActiveScene().Find("NoBone");
    BonePhysics* physics = GetParam().withPhysics ? &crate.Add<BonePhysics>() : nullptr;
    if (physics) physics->Reset();
    Bone& bone = crate.Add<Bone>();
    bone.Reset();
    env.engine->Frame();  // registered by its first frame
    ASSERT_EQ(bone.Physics(), physics);
    if (physics) {
        ASSERT_EQ(physics->rigidbody(), nullptr);
    }

    env.belt->StartTighten(1.f);
    env.engine->RunFrames(5);
    EXPECT_FALSE(env.belt->IsHolding);
    EXPECT_FALSE(bone.IsAttached);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(env.Point(i)._rayDetectState) << i;
        // The ray did find the bone; it is only not held.
        EXPECT_EQ(env.Point(i).AttachedBone(), HoldEnv::InFront(i) ? &bone : nullptr) << i;
    }

    // Given a body, the next physics step's rays take hold: the points kept trying.
    auto& body = crate.Add<Rigidbody>();
    body.SetIsKinematic(false);
    body.SetUseGravity(false);
    if (!physics) {
        physics = &crate.Add<BonePhysics>();
        bone.Reset();
    }
    physics->Reset();
    ASSERT_EQ(bone.Physics()->rigidbody(), &body);
    env.engine->RunFrames(2);
    EXPECT_TRUE(env.belt->IsHolding);
    EXPECT_TRUE(bone.IsAttached);
    EXPECT_TRUE(body.isKinematic()) << "pinned";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(env.Point(i)._rayDetectState, !HoldEnv::InFront(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(Bones, BeltPointUnheld,
                         ::testing::Values(UnheldCase{"PhysicsWithoutBody", true}, UnheldCase{"NoPhysics", false}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
