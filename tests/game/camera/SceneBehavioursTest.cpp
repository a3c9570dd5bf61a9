/*
 * Runs small scene components in a bare engine and checks the transforms they leave behind after a
 * set number of frames. Time moves only through Frame and RunFrames, at 60 frames to the second,
 * so every expected position follows from a frame count. Each test builds its own GameEnv and
 * objects, and lets at least one frame pass before it reads a result. The first tests cover
 * bobbing, punching and straight moves; the billboard tests cover facing and what becomes of a
 * panel that hangs under the camera.
 */
#include <gtest/gtest.h>

#include "game/camera/Billboards.h"
#include "game/camera/SmallBehaviours.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

// An offset of 1 at speed 2 takes 0.5 s, or 30 frames, from the middle to the top; the 2 units
// down to the bottom take 60 more. The fields are set while the object is inactive, so they are in
// place when it is switched on, and a random delay would shift these frame counts.
TEST(SmallBehavioursTest, UpDownBobsAtItsSpeed) {
    gametest::GameEnv env;
    GameObject& go = env.engine->CreateObject("Bob");
    go.SetActive(false);
    auto& m = go.Add<UpDownMovement>();
    m._offset = 1.f;
    m._speed = 2.f;
    m._randomDelay = false;
    go.SetActive(true);
    env.engine->RunFrames(30);  // 0.5 s: at the top
    EXPECT_NEAR(go.transform().localPosition().y, 1.f, 1e-3f);
    env.engine->RunFrames(60);  // 1 s more: at the bottom
    EXPECT_NEAR(go.transform().localPosition().y, -1.f, 1e-3f);
}

TEST(SmallBehavioursTest, ZeroSpeedsStandStill) {
    gametest::GameEnv env;
    GameObject& go = env.engine->CreateObject("Still");
    go.SetActive(false);
    go.Add<Rotatable>()._speed = 0.f;
    auto& bob = go.Add<UpDownMovement>();
    bob._speed = 0.f;
    bob._randomDelay = false;
    go.SetActive(true);
    env.engine->RunFrames(30);
    EXPECT_EQ(go.transform().localPosition(), Vector3(0.f));
    EXPECT_EQ(go.transform().localRotation(), Quat::Identity());
    // Offset over speed has no value at zero speed, so no tween may be left running either.
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(SmallBehavioursTest, PunchesNeverPileUp) {
    gametest::GameEnv env;
    GameObject& go = env.engine->CreateObject("Punch");
    auto& p = go.Add<PunchScaler>();
    env.engine->Frame();
    p.Scale();
    env.engine->RunFrames(3);
    // The second punch comes 3 frames after the first. Had it taken a half-punched scale as its
    // rest size, the end scale would miss 1, hence the exact comparison.
    p.Scale();
    env.engine->RunFrames(30);
    EXPECT_EQ(go.transform().localScale(), Vector3(1.f));
}

// Each move goes straight at its speed, in the parent's space, and stops at the first frame
// that brings it within 0.86 of its point: short of the point by less than 0.86, and by more
// than one frame's step less than that.
TEST(SmallBehavioursTest, MoveToPointArrivesUnderAMovedParent) {
    gametest::GameEnv env;
    GameObject& parent = env.engine->CreateObject("Parent");
    parent.transform().SetPosition({100, 0, 0});
    GameObject& go = parent.CreateChild("Mover");
    auto& m = go.Add<MoveToPoint>();
    env.engine->Frame();
    // A step is about 0.167, so the way out to 5 ends after 25 frames at about 4.167, short by
    // 0.833: under 0.86 and over 0.693.
    const float speed = 10.f, step = speed / 60.f;
    auto expectStoppedShortOf = [&](const Vector3& point, const char* move) {
        EXPECT_TRUE(m.isFinished) << move;
        const Vector3 at = go.transform().localPosition();
        EXPECT_NEAR(at.x, 0.f, 1e-4f) << move << ": off the straight line";
        EXPECT_NEAR(at.z, 0.f, 1e-4f) << move << ": off the straight line";
        const float shortBy = glm::distance(at, point);
        EXPECT_LT(shortBy, 0.86f) << move;
        EXPECT_GT(shortBy, 0.86f - step - 1e-4f) << move << ": went on past its first frame within reach";
        EXPECT_NEAR(glm::distance(go.transform().position(), parent.transform().position() + at), 0.f, 1e-4f) << move;
    };

    m.StartMoveToPoint({0, 5, 0}, speed, true);
    env.engine->RunFrames(12);  // 0.2 s at 10 a second
    EXPECT_FALSE(m.isFinished);
    EXPECT_NEAR(go.transform().localPosition().y, 2.f, 1e-3f);
    env.engine->RunFrames(48);
    expectStoppedShortOf({0, 5, 0}, "out");
    // The way back starts from where the mover stopped, not from 5.
    const float outAt = go.transform().localPosition().y;

    m.ReturnBack(speed);
    env.engine->RunFrames(12);
    EXPECT_FALSE(m.isFinished);
    EXPECT_NEAR(go.transform().localPosition().y, outAt - 2.f, 1e-3f);
    env.engine->RunFrames(48);
    expectStoppedShortOf(m.initPosition, "back");
}

TEST(BillboardTest, DirectionHoldsWhateverTheParentDoes) {
    gametest::GameEnv env;
    GameObject& parent = env.engine->CreateObject("Parent");
    GameObject& go = parent.CreateChild("Sign");
    // (0, 1, 0) comes out as a 90 degree turn about y, not as a direction to look along, which
    // would pitch the sign instead.
    go.Add<DirectionBillboard>()._direction = {0, 1, 0};
    parent.transform().SetEulerAngles({0, 33, 12});
    env.engine->RunFrames(2);
    Vector3 e = go.transform().eulerAngles();
    EXPECT_NEAR(e.y, 90.f, 1e-2f);
    EXPECT_NEAR(e.x, 0.f, 1e-2f);
    EXPECT_NEAR(e.z, 0.f, 1e-2f);
}

TEST(BillboardTest, APanelWhoseCarrierGoesWhileHiddenGoesToo) {
    gametest::GameEnv env;
    GameObject& cam = env.engine->CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.Add<Camera>();
    GameObject& carrier = env.engine->CreateObject("Carrier");
    GameObject& panel = carrier.CreateChild("Panel");
    auto& b = panel.Add<UIBillboard>();
    // Turns false once the panel is destroyed, so it can be tested after the object is gone.
    Ref<GameObject> panelRef(&panel);
    env.engine->Frame();
    EXPECT_EQ(panel.transform().parent(), &cam.transform());  // turns with the camera
    EXPECT_NEAR(panel.transform().position().y, 1.5f, 1e-4f);
    b.OnBecameInvisible();  // out of view: switched off
    // The panel now hangs under the camera, so destroying the carrier does not take it along
    // through the hierarchy.
    Destroy(carrier);
    env.engine->RunFrames(2);
    EXPECT_FALSE(panelRef);
}

TEST(BillboardTest, CameraBillboardFacesTheWayTheCameraLooks) {
    gametest::GameEnv env;
    GameObject& cam = env.engine->CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.Add<Camera>();
    cam.transform().SetEulerAngles({20, 45, 0});
    GameObject& sign = env.engine->CreateObject("Sign");
    sign.Add<CameraBillboard>();
    env.engine->Frame();
    // Both objects stand at the origin, so the sign can only match by copying the camera's
    // rotation, not by turning towards its position.
    EXPECT_LT(Quat::Angle(sign.transform().rotation(), cam.transform().rotation()), 1e-2f);
}
