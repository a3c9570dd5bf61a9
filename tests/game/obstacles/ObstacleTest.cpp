// Dynamic obstacles, rotation freezing and material setting.
#include <gtest/gtest.h>

#include "engine/physics/components/PhysicsComponents.h"
#include "game/cargo/DynamicObstacle.h"
#include "game/cargo/FreezeRotation.h"
#include "game/cargo/PhysicsMaterialSetter.h"

namespace game {
namespace {

constexpr float kDt = 0.02f;

class Obstacles : public ::testing::Test {
protected:
    Obstacles() {
        Application::SetTargetFrameRate(50);  // one physics step a frame
        Time::SetFixedDeltaTime(kDt);
    }

    // An obstacle whose own body slides from x = 0 to x = 10 over the value.
    DynamicObstacle& Slider(DynamicObstacle::AutoModeLoopType loop, float speed, bool kinematic = true) {
        GameObject& go = engine.CreateObject("Obstacle");
        go.Add<BoxCollider>();
        Rigidbody& rb = go.Add<Rigidbody>();
        rb.SetIsKinematic(kinematic);
        rb.SetUseGravity(false);
        DynamicObstacle& o = go.Add<DynamicObstacle>();
        auto moving = std::make_unique<Moving>();
        moving->_max = {10.f, 0.f, 0.f};
        o._movingType = std::move(moving);
        o._speed = speed;
        o._autoLoopType = loop;
        o.Handler = &rb;
        return o;
    }

    Engine engine;
};

struct StepCase {
    const char* name;
    DynamicObstacle::AutoModeLoopType loop;
    int step;        // 1-based physics step
    float expected;  // the value applied in that step
};

class ObstacleSteps : public Obstacles, public ::testing::WithParamInterface<StepCase> {};

// At speed 0.5 and 50 Hz the time parameter grows by 0.01 a step, and step n applies the value
// of time (n - 1) * 0.01: a back-and-forth takes 4 s (200 steps), a pass 2 s (100 steps).
TEST_P(ObstacleSteps, ValueFollowsTheLoopStepByStep) {
    const StepCase& c = GetParam();
    DynamicObstacle& o = Slider(c.loop, 0.5f);
    engine.RunFrames(1);  // its first frame: physics steps reach it from the next one
    engine.RunFrames(c.step);
    EXPECT_NEAR(o.Value(), c.expected, 1e-4f);
    // The body was moved there in the same step, and the move written to its transform.
    EXPECT_NEAR(o.transform().position().x, 10.f * c.expected, 1e-3f);
}

using Loop = DynamicObstacle::AutoModeLoopType;
INSTANTIATE_TEST_SUITE_P(Cases, ObstacleSteps,
                         ::testing::Values(StepCase{"PingPongStart", Loop::PingPong, 1, 0.f},
                                           StepCase{"PingPongRising", Loop::PingPong, 51, 0.5f},
                                           StepCase{"PingPongTop", Loop::PingPong, 101, 1.f},
                                           StepCase{"PingPongFalling", Loop::PingPong, 151, 0.5f},
                                           StepCase{"PingPongBack", Loop::PingPong, 201, 0.f},
                                           StepCase{"PingPongAgain", Loop::PingPong, 226, 0.25f},
                                           StepCase{"RepeatStart", Loop::Repeat, 1, 0.f},
                                           StepCase{"RepeatNearEnd", Loop::Repeat, 100, 0.99f},
                                           // Not step 101: a hundred float steps of 0.01 sum to just under 1.
                                           StepCase{"RepeatRestarted", Loop::Repeat, 102, 0.01f},
                                           StepCase{"RepeatSecondPass", Loop::Repeat, 151, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Obstacles, StandsAtTheStartOfItsPathWithSpeedZero) {
    DynamicObstacle& o = Slider(Loop::PingPong, 0.f);
    o.transform().SetPosition({3, 0, 0});
    engine.RunFrames(50);
    EXPECT_EQ(o.Value(), 0.f);
    EXPECT_NEAR(o.transform().position().x, 3.f, 1e-5f);
}

TEST_F(Obstacles, ValueFromOutsideIsClampedAndMovesFromTheStartPosition) {
    DynamicObstacle& o = Slider(Loop::PingPong, 0.f);
    o._autoMove = false;
    o.transform().SetPosition({1, 2, 3});
    o.SetValue(1.5f);
    EXPECT_EQ(o.Value(), 1.f);
    engine.RunFrames(1);
    EXPECT_NEAR(o.transform().position().x, 11.f, 1e-4f);
    o.SetValue(-2.f);
    EXPECT_EQ(o.Value(), 0.f);
    engine.RunFrames(1);
    EXPECT_NEAR(o.transform().position().x, 1.f, 1e-4f);
    EXPECT_NEAR(o.transform().position().y, 2.f, 1e-5f);
}

TEST_F(Obstacles, RotatingTurnsAboutItsOwnAxesFromItsStartRotation) {
    GameObject& go = engine.CreateObject("Turner");
    go.transform().SetRotation(Quat::Euler(0, 0, 90));  // lying on its side
    go.Add<BoxCollider>();
    Rigidbody& rb = go.Add<Rigidbody>();
    rb.SetIsKinematic(true);
    DynamicObstacle& o = go.Add<DynamicObstacle>();
    auto rotating = std::make_unique<Rotating>();
    rotating->_axis = {0.f, 1.f, 0.f};
    o._movingType = std::move(rotating);
    o._autoMove = false;
    o.Handler = &rb;
    o.SetValue(0.25f);
    engine.RunFrames(1);
    // A quarter turn about its own vertical axis, which the start rotation laid along -x.
    const Quaternion expected = Quat::Euler(0, 0, 90) * Quat::Euler(0, 90, 0);
    EXPECT_LT(Quat::Angle(go.transform().rotation(), expected), 0.05f);
    o.SetValue(1.f);  // a whole turn: back where it started
    engine.RunFrames(1);
    EXPECT_LT(Quat::Angle(go.transform().rotation(), Quat::Euler(0, 0, 90)), 0.05f);
}

TEST_F(Obstacles, SimulatedHandlerIsMadeKinematicWithOneWarning) {
    DynamicObstacle& o = Slider(Loop::Repeat, 1.f, false);
    Ref<Rigidbody> body = o.Handler;
    LogCapture log;
    engine.RunFrames(5);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Динамическим препядствиям запрещено иметь физику"));
    EXPECT_GT(o.transform().position().x, 0.f);  // and it moves as a kinematic body
}

TEST_F(Obstacles, WithoutAMovingTypeItReportsEveryStepAndDoesNotMove) {
    DynamicObstacle& o = Slider(Loop::PingPong, 1.f);
    o._movingType.reset();
    o.transform().SetPosition({4, 0, 0});
    LogCapture log;
    engine.RunFrames(1);  // its first frame: no step reaches it yet
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    o.SetValue(0.5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "тип передвижения не задан"));
    EXPECT_EQ(o.Value(), 0.f);
    engine.RunFrames(10);
    EXPECT_EQ(log.Count(LogLevel::Error), 11);  // once a step while it moves on its own
    EXPECT_NEAR(o.transform().position().x, 4.f, 1e-5f);
    // Its clock waited: given a path now, it starts from the beginning of it.
    auto moving = std::make_unique<Moving>();
    moving->_max = {10.f, 0.f, 0.f};
    o.SetMovingType(std::move(moving));
    engine.RunFrames(1);
    EXPECT_EQ(o.Value(), 0.f);
    EXPECT_NEAR(o.transform().position().x, 4.f, 1e-4f);
}

TEST_F(Obstacles, ACopyKeepsItsOwnPathAndBody) {
    DynamicObstacle& original = Slider(Loop::Repeat, 0.f);
    original._autoMove = false;
    GameObject* copy = engine.Instantiate(original.gameObject());
    ASSERT_TRUE(copy);
    auto* twin = copy->Get<DynamicObstacle>();
    ASSERT_TRUE(twin && twin->MovingType());
    EXPECT_NE(twin->MovingType(), original.MovingType());
    EXPECT_EQ(twin->Handler.Get(), copy->Get<Rigidbody>());
    copy->transform().SetPosition({0, 5, 0});
    twin->SetValue(0.5f);
    engine.RunFrames(1);
    EXPECT_NEAR(copy->transform().position().x, 5.f, 1e-4f);
    EXPECT_NEAR(copy->transform().position().y, 5.f, 1e-4f);
    EXPECT_NEAR(original.transform().position().x, 0.f, 1e-5f);
}

TEST_F(Obstacles, FreezeRotationHoldsTheRotationItStartedWith) {
    GameObject& parent = engine.CreateObject("Arm");
    GameObject& go = engine.CreateObject("Lamp", &parent.transform());
    go.transform().SetLocalEulerAngles({0, 30, 0});
    FreezeRotation& freeze = go.Add<FreezeRotation>();
    engine.RunFrames(1);
    EXPECT_NEAR(freeze._rotation.y, 30.f, 1e-3f);
    go.transform().SetLocalEulerAngles({45, 0, 10});
    parent.transform().SetRotation(Quat::Euler(0, 0, 60));
    engine.RunFrames(1);
    EXPECT_LT(Quat::Angle(go.transform().localRotation(), Quat::Euler(0, 30, 0)), 0.01f);
}

TEST_F(Obstacles, MaterialSetterGivesEveryColliderBelowItTheMaterial) {
    GameObject& root = engine.CreateObject("Ramp");
    root.Add<BoxCollider>();
    GameObject& child = engine.CreateObject("Side", &root.transform());
    child.Add<SphereCollider>();
    GameObject& hidden = engine.CreateObject("Hidden", &root.transform());
    hidden.Add<CapsuleCollider>();
    hidden.SetActive(false);
    PhysicsMaterialSetter& setter = root.Add<PhysicsMaterialSetter>();
    setter.Reset();
    ASSERT_EQ(setter._colliders.size(), 3u);
    PhysicsMaterial ice;
    ice.friction = 0.02f;
    ice.frictionCombine = CombineMode::Minimum;
    setter._material = ice;
    setter.SetMaterial();
    for (const auto& c : setter._colliders) {
        EXPECT_TRUE(c->hasMaterial());
        EXPECT_EQ(c->material(), ice);
    }
    engine.RunFrames(1);
    EXPECT_EQ(Physics::world().GetMaterial(root.Get<Collider>()->shapeId()), ice);
    // None: back to the default material.
    setter._material.reset();
    setter.SetMaterial();
    EXPECT_FALSE(root.Get<Collider>()->hasMaterial());
    EXPECT_EQ(Physics::world().GetMaterial(root.Get<Collider>()->shapeId()), PhysicsMaterial{});
}

}  // namespace
}  // namespace game
