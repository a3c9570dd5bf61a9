#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "game/game_flow/Configs.h"
#include "game/rocket/Rocket.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
struct RocketEnv : gametest::GameEnv {
    RocketEnv() {
        Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
        Resources::Clear();
        RegisterGameAssetTypes();
    }
    ~RocketEnv() { Resources::Clear(); }
};
}  // namespace

TEST(RocketMovementTest, ClimbsAtSpeedPerStepAndFakeMotionLeavesTheTransform) {
    RocketEnv env;
    GameObject& go = env.engine->CreateObject("Rocket");
    go.transform().SetPosition({3, 4, 5});
    auto& m = go.Add<RocketMovement>();
    m._motion = std::make_shared<FakeMotion>();
    env.engine->Frame();
    EXPECT_EQ(go.transform().position(), Vector3(0.f));  // put at the origin at its start
    m.StartMoveUp();
    env.engine->RunFrames(60 * 11);  // ramp (about 1 s) then 10 s at full thrust
    float speed = ConfigHandler::Main()->rocket.move.speed;
    EXPECT_GE(m.Acceleration(), 1.f);
    EXPECT_LT(m.Acceleration(), 1.f + 1.f / 60.f + 1e-5f);
    // About a second of ramp (averaging half thrust), then ten seconds at the factor it ended on.
    EXPECT_NEAR(m.CoveredDistance(), speed * (0.5f + 10.f * m.Acceleration()), speed * 0.05f);
    EXPECT_EQ(go.transform().position(), Vector3(0.f));
    float before = m.CoveredDistance();
    env.engine->Frame();
    EXPECT_GT(m.CoveredDistance(), before);
}

TEST(RocketMovementTest, AfterStopTheDistancePeaksAndShrinks) {
    RocketEnv env;
    auto& m = env.engine->CreateObject("Rocket").Add<RocketMovement>();
    m._motion = std::make_shared<FakeMotion>();
    env.engine->Frame();
    m.StartMoveUp();
    env.engine->RunFrames(120);
    m.Stop();
    float peak = m.CoveredDistance();
    for (int i = 0; i < 120; ++i) {
        env.engine->Frame();
        peak = std::max(peak, m.CoveredDistance());
    }
    EXPECT_GT(peak, 0.f);
    EXPECT_LT(m.CoveredDistance(), peak);
    EXPECT_LE(m.Acceleration(), -1.f);
    EXPECT_TRUE(m.IsFly());
}

TEST(PlacementPointsTest, RandomPicksOnlyFreePoints) {
    RocketEnv env;
    GameObject& r = env.engine->CreateObject("Rocket");
    auto& p = r.Add<PlacementPointProvider>();
    p._mainPoint = &r.CreateChild("Main").transform();
    for (int i = 0; i < 3; ++i) p._additionalPoints.push_back(&r.CreateChild("P" + std::to_string(i)).transform());
    std::set<Transform*> used;
    for (int i = 0; i < 3; ++i) {
        Transform* t = p.Random();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(used.count(t), 0u);
        used.insert(t);
        env.engine->CreateObject("Cargo", t);
    }
    EXPECT_EQ(p.Random(), nullptr);
}

// Once cut, the first wobble has no say any more: from the second call on, the rocket turns
// frame for frame as a rocket does that was only ever given the second wobble from the pose it
// was cut at (the same side drawn), and both end back at the start.
TEST(RocketRotationTest, AWobbleIsCutByTheNextAndEndsBackAtTheStart) {
    RocketEnv env;
    GameObject& cut = env.engine->CreateObject("Cut");
    auto& cutRotation = cut.Add<RocketRotation>();
    GameObject& lone = env.engine->CreateObject("Lone");
    auto& loneRotation = lone.Add<RocketRotation>();
    env.engine->Frame();
    cutRotation.RotateByAngle(15.f, 0.5f);
    env.engine->RunFrames(5);
    const Quaternion cutAt = cut.transform().rotation();
    ASSERT_GT(Quat::Angle(cutAt, Quat::Identity()), 1.f) << "cut while it still swings";
    lone.transform().SetRotation(cutAt);

    Random::InitState(7);
    cutRotation.RotateByAngle(15.f, 0.5f);
    Random::InitState(7);
    loneRotation.RotateByAngle(15.f, 0.5f);
    for (int frame = 1; frame <= 90; ++frame) {
        env.engine->Frame();
        ASSERT_LT(Quat::Angle(cut.transform().rotation(), lone.transform().rotation()), 1e-3f) << "frame " << frame;
    }
    EXPECT_LT(Quat::Angle(cut.transform().rotation(), Quat::Identity()), 0.05f);
}

#include "engine/physics/components/PhysicsModule.h"
#include "engine/physics/components/Collider.h"
#include "game/rocket/PhysicalMotion.h"

TEST(RocketMovementTest, PhysicalMotionMovesTheBodyAsFarAsTheDistanceGrows) {
    RocketEnv env;
    env.engine->AddModule<PhysicsModule>();
    GameObject& go = env.engine->CreateObject("Rocket");
    auto& body = go.Add<Rigidbody>();
    body.SetIsKinematic(true);
    go.Add<CapsuleCollider>();
    auto& m = go.Add<RocketMovement>();
    auto motion = std::make_shared<PhysicalMotion>();
    motion->_body = &body;
    m._motion = motion;
    env.engine->Frame();
    m.StartMoveUp();
    env.engine->RunFrames(180);
    EXPECT_NEAR(go.transform().position().y, m.CoveredDistance(), 0.02f);
    EXPECT_GT(m.CoveredDistance(), 0.5f);
}

#include "game/game_flow/LevelLogic.h"
#include "game/rocket/PlayerPositionAdjuster.h"

TEST(PlayerPositionAdjusterTest, CargoIsKeptInsideTheRectangleAndInThePlane) {
    RocketEnv env;
    GameObject& level = env.engine->CreateObject("Level");
    auto& logic = level.Add<LevelLogic>();
    GameObject& r = env.engine->CreateObject("Rocket");
    auto& rocket = r.Add<Rocket>();
    auto& points = r.Add<PlacementPointProvider>();
    GameObject& main = r.CreateChild("Main");
    main.transform().SetPosition({0.f, 2.f, -1.f});
    points._mainPoint = &main.transform();
    rocket._points = &points;
    logic.SetRocket(&rocket);
    GameObject& far = env.engine->CreateObject("Far");
    far.transform().SetPosition({5.f, 2.f, 3.f});
    GameObject& near = env.engine->CreateObject("Near");
    near.transform().SetPosition({0.5f, 2.5f, 7.f});
    auto& adjuster = env.engine->CreateObject("Adjuster").Add<PlayerPositionAdjuster>();
    adjuster._shipments = [&] { return std::vector<Transform*>{&far.transform(), &near.transform()}; };
    env.engine->RunFrames(3);
    EXPECT_EQ(far.transform().position(), Vector3(1.f, 2.f, -1.f));   // x back to C.x + width / 2
    EXPECT_EQ(near.transform().position(), Vector3(0.5f, 2.5f, -1.f));  // inside: only z changes
}

#include "tests/game/GameFlowRig.h"

// The bounds hold the cargo only while it is being placed: in flight the belts alone hold it
// (cargo shaken loose may fall away), and after a defeat the cargo left on the ground stays there.
TEST(PlayerPositionAdjusterTest, ActsOnlyWhileTheCargoIsPlaced) {
    RocketEnv env;
    LogCapture quiet;  // the level's own rocket template is not part of this test
    const gametest::GameFlowRig rig = gametest::BuildGameFlow(*env.engine);
    env.engine->Frame();
    ASSERT_TRUE(rig.events->IsStarted);
    GameObject& r = env.engine->CreateObject("Rocket");
    auto& rocket = r.Add<Rocket>();
    auto& points = r.Add<PlacementPointProvider>();
    GameObject& main = r.CreateChild("Main");
    main.transform().SetPosition({0.f, 2.f, -1.f});
    points._mainPoint = &main.transform();
    rocket._points = &points;
    rig.level->SetRocket(&rocket);
    GameObject& cargo = env.engine->CreateObject("Cargo");
    auto& adjuster = env.engine->CreateObject("Adjuster").Add<PlayerPositionAdjuster>();
    adjuster._shipments = [&] { return std::vector<Transform*>{&cargo.transform()}; };

    cargo.transform().SetPosition({5.f, 2.f, -1.f});
    env.engine->RunFrames(3);
    EXPECT_EQ(cargo.transform().position(), Vector3(1.f, 2.f, -1.f));  // placing: kept in bounds

    rig.states->TrySetNextState();  // the launch
    cargo.transform().SetPosition({5.f, -3.f, -4.f});
    env.engine->RunFrames(3);
    EXPECT_EQ(cargo.transform().position(), Vector3(5.f, -3.f, -4.f));  // flying: left to the belts

    rig.logic->LevelFail();
    env.engine->RunFrames(3);
    EXPECT_FALSE(rig.events->IsStarted);
    EXPECT_EQ(cargo.transform().position(), Vector3(5.f, -3.f, -4.f));  // lost: left behind
}
