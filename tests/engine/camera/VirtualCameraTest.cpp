/*
 * Runs a CameraBrain on a bare engine and checks where it puts the main object. Each test builds a
 * Rig, makes virtual cameras that follow one shared target at an offset, steps frames and reads
 * the main transform. Field of view comes out separately, through a callback that stores it in the
 * Rig. Changes to priority, noise, damping or the target show only after another frame has run.
 */
#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"

using namespace engine;

namespace {
struct Rig {
    Engine engine;
    GameObject& target = engine.CreateObject("Target");
    GameObject& main = engine.CreateObject("Main");
    CameraBrain& brain = main.Add<CameraBrain>();
    float fov = 0.f;
    // The callback holds this, so a Rig has to stay where it was built.
    Rig() { brain.applyFieldOfView = [this](float f) { fov = f; }; }
    VirtualCamera& Make(const char* name, int priority, Vector3 offset) {
        auto& c = engine.CreateObject(name).Add<VirtualCamera>();
        c.priority = priority;
        c.follow = &target.transform();
        c.body.followOffset = offset;
        // Without damping the camera sits at target plus offset after a frame, which allows tight
        // comparisons.
        c.body.damping = Vector3{0.f};
        return c;
    }
};

// Replaces the height once the Body stage has placed the camera; x and z stay as computed.
struct LockY : CameraExtension {
    float y = 10.f;
    void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& s, float) override {
        if (stage == CameraStage::Body) s.rawPosition.y = y;
    }
};
}  // namespace

TEST(VirtualCameraTest, HighestPriorityLivesAndChangesBlendSmoothly) {
    Rig rig;
    auto& a = rig.Make("A", 10, {0, 0, -10});
    auto& b = rig.Make("B", 5, {10, 0, 0});
    b.fieldOfView = 40.f;
    rig.brain.defaultBlendTime = 1.f;
    rig.engine.RunFrames(2);
    EXPECT_EQ(rig.brain.LiveCamera(), &a);
    EXPECT_NEAR(glm::distance(rig.main.transform().position(), Vector3(0, 0, -10)), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(rig.fov, 60.f);

    b.priority = 20;
    rig.engine.RunFrames(30);  // half the blend
    // The incoming camera counts as live from the start of the blend, not from its end.
    EXPECT_EQ(rig.brain.LiveCamera(), &b);
    EXPECT_TRUE(rig.brain.IsBlending());
    // Halfway from (0, 0, -10) to (10, 0, 0) is (5, 0, -5), and from 60 to 40 is 50.
    Vector3 mid = rig.main.transform().position();
    EXPECT_NEAR(mid.x, 5.f, 0.3f);
    EXPECT_NEAR(mid.z, -5.f, 0.3f);
    EXPECT_NEAR(rig.fov, 50.f, 1.f);
    rig.engine.RunFrames(40);
    EXPECT_FALSE(rig.brain.IsBlending());
    EXPECT_NEAR(glm::distance(rig.main.transform().position(), Vector3(10, 0, 0)), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(rig.fov, 40.f);
}

TEST(VirtualCameraTest, NoiseFollowsItsGainAndZeroGainIsStill) {
    Rig rig;
    auto& a = rig.Make("A", 10, {0, 0, -10});
    a.noise.enabled = true;
    // Largest distance from the resting pose over 120 frames. The gains are measured one after
    // another, over different stretches of time, so four times the gain is only asked to give more
    // than twice the spread.
    auto spread = [&](float gain) {
        a.noise.amplitudeGain = gain;
        float maxDev = 0.f;
        for (int i = 0; i < 120; ++i) {
            rig.engine.Frame();
            maxDev = std::max(maxDev, glm::distance(rig.main.transform().position(), Vector3(0, 0, -10)));
        }
        return maxDev;
    };
    float still = spread(0.f), low = spread(1.f), high = spread(4.f);
    EXPECT_EQ(still, 0.f);
    EXPECT_GT(low, 0.01f);
    EXPECT_GT(high, low * 2.f);
}

TEST(VirtualCameraTest, ExtensionsAndForcedPositions) {
    Rig rig;
    auto& a = rig.Make("A", 10, {0, 0, -10});
    auto& lock = a.gameObject().Add<LockY>();
    rig.target.transform().SetPosition({0, 500, 0});
    rig.engine.Frame();
    EXPECT_FLOAT_EQ(rig.main.transform().position().y, 10.f);
    lock.SetEnabled(false);
    rig.engine.Frame();
    EXPECT_FLOAT_EQ(rig.main.transform().position().y, 500.f);

    a.body.damping = Vector3{2.f};
    rig.target.transform().SetPosition({0, 0, 0});
    // The next frame must show this pose exactly, although damping is on and the target has just
    // moved.
    a.ForceCameraPosition({3, 4, 5}, Quat::Identity());
    rig.engine.Frame();
    EXPECT_NEAR(glm::distance(rig.main.transform().position(), Vector3(3, 4, 5)), 0.f, 1e-5f);
    rig.engine.Frame();  // damping resumes from the forced pose
    Vector3 p = rig.main.transform().position();
    EXPECT_GT(glm::distance(p, Vector3(3, 4, 5)), 0.f);
    // The resting place is about 15.8 away from the forced pose; one frame must not cover all of
    // it.
    EXPECT_GT(glm::distance(p, Vector3(0, 0, -10)), 1.f);
}
