#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/components/PhysicsModule.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Animator.h"
#include "engine/ui/UiModule.h"
#include "game/camera/CameraAnimator.h"
#include "game/camera/CameraHelper.h"
#include "game/camera/CameraHolder.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraManagerDebug.h"
#include "game/camera/CameraMover.h"
#include "game/camera/CameraRotator.h"
#include "game/camera/CameraStateSwitcher.h"
#include "game/common/LevelState.h"
#include "game/skins/SkinHandlers.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestFinger.h"

using namespace game;

namespace {

// A state that only writes down the ticks it gets.
struct TickLog : CameraState {
    std::vector<float> deltas;
    int activations = 0;
    void OnActivate() override { ++activations; }
    void OnUpdate(float delta) override { deltas.push_back(delta); }
    CameraStateSwitcher* Owner() const { return Controller(); }
};

// A controller whose only part is its events, for the pause.
struct PausableLevel : ILevelController {
    GameEventsHolder* events = nullptr;
    GameEventsHolder* LevelEvents() const override { return events; }
    void LevelWin() override {}
    void LevelFail(FailCause) override {}
};

// The rig as the game scene has it: the manager and the switcher on the root, the moving and
// turning camera below. At 50 frames a second every frame runs exactly one physics step.
struct Rig {
    gametest::GameEnv env;
    GameObject* root = nullptr;
    GameObject* cam = nullptr;
    CameraManager* manager = nullptr;
    CameraStateSwitcher* states = nullptr;
    CameraMover* mover = nullptr;
    CameraRotator* rotator = nullptr;
    Camera* camera = nullptr;
    std::vector<std::unique_ptr<CameraState>> owned;

    explicit Rig(CameraManager::CameraMode mode = CameraManager::CameraMode::PhysicsBody, int fps = 50) {
        Application::SetTargetFrameRate(fps);
        root = &env.engine->CreateObject("CameraRig");
        root->SetActive(false);  // filled before anything of it wakes
        manager = &root->Add<CameraManager>();
        manager->_mode = mode;
        states = &root->Add<CameraStateSwitcher>();
        cam = &root->CreateChild("Main Camera");
        mover = &cam->Add<CameraMover>();
        rotator = &cam->Add<CameraRotator>();
        camera = &cam->Add<Camera>();
        camera->fieldOfView = 60.f;
        cam->Add<CameraHolder>()._mainCamera = camera;
        root->Add<CameraAnimator>();
        manager->Reset();
    }
    ~Rig() { Application::SetTargetFrameRate(60); }

    template <class S = FollowCameraState>
    S& AddState(float speed, float transition, float fov, Vector3 offset = Vector3{0.f}, bool listed = true) {
        auto s = std::make_unique<S>();
        s->smoothSpeed = speed;
        s->transitionTime = transition;
        s->fov = fov;
        s->positionOffset = offset;
        S& ref = *s;
        if (listed) states->_states.emplace_back("", &ref);
        owned.push_back(std::move(s));
        return ref;
    }
    void Start() {
        root->SetActive(true);
        env.engine->Frame();  // the switcher's first frame enters the first state
    }
    void Frames(int n) { env.engine->RunFrames(n); }
};

}  // namespace

TEST(CameraMoverTest, EachTickCoversTheSpeedsShareOfTheWay) {
    struct Case {
        float speed;
        Vector3 directions, target, expected;
    } cases[] = {
        {0.125f, {1, 1, 1}, {0, 0, 8}, {0, 3.5f, 1}},  // an eighth of the way: 1 of 8, 0.5 of 4
        {3.f, {1, 1, 1}, {0, 0, 8}, {0, 0, 8}},        // speeds above 1 arrive, never overshoot
        {0.5f, {1, 0, 1}, {4, 6, 0}, {2, 2, 0}},       // a pinned axis heads for 0
        {-1.f, {1, 1, 1}, {4, 6, 0}, {0, 4, 0}},       // a negative speed stays put
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.Start();
        rig.cam->transform().SetPosition({0, 4, 0});
        rig.mover->_availableDirections = c.directions;
        rig.mover->MoveTowards(c.target, c.speed, 0.02f);
        rig.Frames(1);
        const Vector3 at = rig.cam->transform().position();
        EXPECT_NEAR(glm::distance(at, c.expected), 0.f, 1e-4f) << "speed " << c.speed << " at " << at.x << "," << at.y << "," << at.z;
    }
}

TEST(CameraMoverTest, AGoalWhereItStandsLeavesTheRunningMoveAlone) {
    Rig rig;
    rig.Start();
    int completions = 0;
    rig.mover->MoveTowards({0, 0, 10}, 1.f, 0.1f, [&] { ++completions; });  // five steps long
    rig.Frames(1);
    const Vector3 p = rig.cam->transform().position();
    rig.mover->MoveTowards(p, 0.5f, 0.02f, [&] { completions += 100; });
    rig.Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(rig.cam->transform().position().z, 10.f, 1e-4f);
}

// The follow state closes an eighth of the way in one tick: 8 away, it moves 1.
TEST(CameraManagerTest, OneFollowTickAtAnEighthMovesOneOfEight) {
    Rig rig;
    rig.AddState(0.125f, 0.f, 60.f);
    GameObject& target = rig.env.engine->CreateObject("Rocket");
    target.transform().SetPosition({0, 0, 8});
    rig.manager->SetTarget(&target.transform());
    rig.Start();
    const float before = rig.cam->transform().position().z;
    rig.Frames(1);
    EXPECT_NEAR(before, 0.f, 1e-5f);
    EXPECT_NEAR(rig.cam->transform().position().z, 1.f, 1e-4f);
}

// Which tick drives the camera follows the mode alone, and a paused game holds it.
TEST(CameraManagerTest, TheModeChoosesTheTickAndThePauseStopsIt) {
    using Mode = CameraManager::CameraMode;
    struct Case {
        Mode mode;
        bool paused;
        int ticks;
        float delta;
    } cases[] = {
        {Mode::Transform, false, 60, 1.f / 60.f},  // after every frame
        {Mode::PhysicsBody, false, 50, 0.02f},     // every physics step
        {Mode::Transform, true, 0, 0.f},
        {Mode::PhysicsBody, true, 0, 0.f},
    };
    for (const Case& c : cases) {
        Rig rig(c.mode, 60);
        GameObject& level = rig.env.engine->CreateObject("Level");
        PausableLevel controller;
        controller.events = &level.Add<GameEventsHolder>();
        controller.events->IsPaused = c.paused;
        LevelState::SetController(&controller);
        TickLog& log = rig.AddState<TickLog>(0.125f, 0.f, 60.f);
        rig.Start();
        log.deltas.clear();
        rig.Frames(60);
        LevelState::ClearController(&controller);
        ASSERT_EQ(static_cast<int>(log.deltas.size()), c.ticks) << static_cast<int>(c.mode) << " paused " << c.paused;
        for (float d : log.deltas) EXPECT_NEAR(d, c.delta, 1e-6f);
    }
}

// A body is followed as a body only in the physics mode. Moving the body's transform teleports
// the body at the next step, so until then the two places tell which one is followed.
TEST(CameraManagerTest, ATargetIsABodyOnlyInThePhysicsMode) {
    using Mode = CameraManager::CameraMode;
    struct Case {
        Mode mode;
        bool hasBody, byBody;
        bool followsBody;
    } cases[] = {
        {Mode::Transform, true, false, false},
        {Mode::Transform, true, true, false},
        {Mode::PhysicsBody, true, false, true},
        {Mode::PhysicsBody, true, true, true},
        {Mode::PhysicsBody, false, false, false},
    };
    for (const Case& c : cases) {
        Rig rig(c.mode);
        rig.env.engine->AddModule<PhysicsModule>();
        GameObject& target = rig.env.engine->CreateObject("Rocket");
        Rigidbody* body = c.hasBody ? &target.Add<Rigidbody>() : nullptr;
        if (body) body->SetUseGravity(false);
        rig.Start();
        if (c.byBody)
            rig.manager->SetTarget(body);
        else
            rig.manager->SetTarget(&target.transform());
        target.transform().SetPosition({0, 5, 0});
        const float expected = c.followsBody ? 0.f : 5.f;
        EXPECT_NEAR(rig.manager->GetTargetPosition().y, expected, 1e-5f)
            << "mode " << static_cast<int>(c.mode) << " body " << c.hasBody << " by body " << c.byBody;
        rig.manager->ResetTarget();
        EXPECT_EQ(rig.manager->GetTargetPosition(), Vec::Zero());
    }
}

TEST(CameraRotatorTest, TurnsTheYawTheShortWayAtItsSpeed) {
    struct Case {
        float fromYaw, toYaw, speed, seconds;  // seconds: how long the turn takes, 0: none
    } cases[] = {
        {350.f, 10.f, 10.f, 2.f},  // 20° the short way round, not 340°
        {10.f, 350.f, 10.f, 2.f},
        {0.f, 90.f, 45.f, 2.f},
        {0.f, 90.f, 0.f, 0.f},     // a speed of 0 turns nothing
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.Start();
        Transform& t = rig.cam->transform();
        t.SetEulerAngles({20.f, c.fromYaw, 0.f});
        const Quaternion toward = Quat::Euler({0.f, c.toYaw, 0.f});
        rig.rotator->_speed = c.speed;
        rig.rotator->_ease = Ease::Linear;
        rig.rotator->TurnTowards(t.position() + toward * Vector3{0, 0, 5});
        if (c.seconds == 0.f) {
            EXPECT_EQ(Tween::KillTweensOf(t), 0) << "no endless turn left on the camera";
            rig.Frames(100);
            EXPECT_NEAR(t.eulerAngles().y, c.fromYaw, 1e-3f);
            continue;
        }
        rig.Frames(static_cast<int>(c.seconds * 50.f) - 2);
        EXPECT_GT(std::fabs(Mathf::DeltaAngle(t.eulerAngles().y, c.toYaw)), 0.05f) << c.fromYaw << "→" << c.toYaw << " early";
        rig.Frames(2);
        const Vector3 e = t.eulerAngles();
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.toYaw), 0.f, 1e-2f) << c.fromYaw << "→" << c.toYaw;
        EXPECT_NEAR(Mathf::DeltaAngle(e.x, 20.f), 0.f, 1e-2f) << "the pitch stays";
    }
}

TEST(CameraRotatorTest, RotateIsRelativeToTheRotationItStartedWith) {
    Rig rig;
    rig.cam->transform().SetEulerAngles({0.f, 30.f, 0.f});
    rig.Start();  // the rotator takes its starting rotation as it wakes
    Transform& t = rig.cam->transform();
    rig.rotator->Rotate({10.f, 0.f, 0.f}, 0.5f);
    rig.Frames(25);
    EXPECT_NEAR(Quat::Angle(t.rotation(), Quat::Euler({10.f, 30.f, 0.f})), 0.f, 1e-2f);
    rig.rotator->Rotate({10.f, 0.f, 0.f}, 0.5f);  // already there
    EXPECT_EQ(Tween::KillTweensOf(t), 0);
}

// ---- the states ----

TEST(CameraStateSwitcherTest, NextWrapsAndALostCurrentStateGoesBackToTheFirst) {
    Rig rig;
    CameraState& a = rig.AddState(0.1f, 0.f, 60.f);
    CameraState& b = rig.AddState(0.2f, 0.f, 60.f);
    CameraState& c = rig.AddState(0.3f, 0.f, 60.f);
    rig.Start();
    EXPECT_EQ(rig.states->State(), &a);
    rig.states->SetNextState();
    EXPECT_EQ(rig.states->State(), &b);
    rig.states->SetNextState();
    EXPECT_EQ(rig.states->State(), &c);
    rig.states->SetNextState();
    EXPECT_EQ(rig.states->State(), &a);  // from the last to the first

    rig.states->SetNextState();  // b, then taken off the list while current
    rig.states->_states.erase(rig.states->_states.begin() + 1);
    rig.states->SetNextState();
    EXPECT_EQ(rig.states->State(), &a);
    rig.states->SetPreviousState();
    EXPECT_EQ(rig.states->State(), &b);  // the one before the switch, listed or not
}

TEST(CameraStateSwitcherTest, TheCurrentStateAskedForAgainChangesNothing) {
    Rig rig;
    TickLog& a = rig.AddState<TickLog>(0.1f, 0.5f, 60.f);
    rig.Start();
    rig.Frames(30);
    int completions = 0;
    rig.states->TryToSetState(&a);
    rig.states->SetPreviousState([&] { ++completions; });  // the previous of the first switch is itself
    rig.states->SetFirstState();
    rig.Frames(30);
    EXPECT_EQ(a.activations, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(rig.states->State(), &a);
}

// A switch blends the speed and the offset with a smoothstep: at a quarter of a one-second
// transition the weight is 0.15625, at half of it 0.5. The first switch starts from zero.
TEST(CameraStateSwitcherTest, TheBlendIsASmoothstepOverTheTransition) {
    Rig rig(CameraManager::CameraMode::PhysicsBody, 20);
    Time::SetFixedDeltaTime(0.05f);  // one step a frame, on the quarters
    rig.AddState(1.f, 1.f, 80.f, {0.f, 0.f, -8.f});
    rig.Start();
    struct Mark {
        int frames;
        float weight;
    } marks[] = {{5, 0.15625f}, {5, 0.5f}, {10, 1.f}, {10, 1.f}};  // 0.25 s, 0.5 s, 1 s, after
    for (const Mark& m : marks) {
        rig.Frames(m.frames);
        EXPECT_NEAR(rig.states->SmoothSpeed(), m.weight, 1e-5f) << "at weight " << m.weight;
        EXPECT_NEAR(rig.states->SmoothedPositionOffset().z, -8.f * m.weight, 1e-4f);
    }
    EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 80.f);
}

TEST(CameraStateSwitcherTest, TheBlendWeightIsASmoothstepThatHoldsItsEnds) {
    struct Case {
        float elapsed, transition, weight;
    } cases[] = {
        {0.25f, 1.f, 0.15625f}, {0.5f, 1.f, 0.5f}, {0.f, 1.f, 0.f},
        {2.f, 1.f, 1.f},  // past its end it holds, it does not fall back
        {0.f, 0.f, 1.f},  // a transition of no length is over at once
        {1.f, 0.f, 1.f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraStateSwitcher::BlendFactor(c.elapsed, c.transition), c.weight) << c.elapsed << " of " << c.transition;
}

// An older, longer transition outlives the newer one: both completions come, and the field of
// view ends at the current state's, not at the older state's.
TEST(CameraStateSwitcherTest, AnOlderTransitionEndingLastLeavesTheCurrentStatesView) {
    Rig rig;
    CameraState& slow = rig.AddState(0.5f, 2.f, 90.f);
    CameraState& quick = rig.AddState(0.25f, 0.5f, 40.f, {0, 2, 0}, false);
    rig.Start();
    rig.Frames(10);
    int completions = 0;
    rig.states->TryToSetState(&quick);
    rig.states->SetPreviousState([&] { ++completions; });  // back to slow, blended again…
    rig.states->TryToSetState(&quick);                    // …and to quick for good
    rig.Frames(40);  // quick's blend is over, slow's second one runs on
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 40.f);
    rig.Frames(110);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(rig.states->State(), &quick);
    EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 40.f);
    EXPECT_FLOAT_EQ(rig.states->SmoothSpeed(), 0.25f);
    EXPECT_FLOAT_EQ(rig.states->SmoothedPositionOffset().y, 2.f);
    (void)slow;
}

TEST(CameraStateSwitcherTest, NoTransitionTimeAppliesTheStateAtOnce) {
    Rig rig;
    rig.AddState(0.5f, 1.f, 60.f);
    CameraState& cut = rig.AddState(0.75f, 0.f, 30.f, {1, 2, 3});
    rig.Start();
    rig.Frames(10);
    int completions = 0;
    rig.states->TryToSetState(&cut);
    rig.states->SetNextState();  // wraps to the first, blended
    rig.states->SetPreviousState([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(rig.states->SmoothSpeed(), 0.75f);
    EXPECT_EQ(rig.states->SmoothedPositionOffset(), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 30.f);
    rig.Frames(60);  // the first state's blend, still running, now heads for the cut's values
    EXPECT_FLOAT_EQ(rig.states->SmoothSpeed(), 0.75f);
    EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 30.f);
}

TEST(CameraStateSwitcherTest, AStateFromOutsideTheListIsGivenItsSwitcher) {
    Rig rig;
    rig.AddState(0.5f, 0.f, 60.f);
    TickLog& outside = rig.AddState<TickLog>(0.5f, 0.f, 60.f, {}, false);
    rig.Start();
    EXPECT_EQ(outside.Owner(), nullptr);
    rig.states->TryToSetState(&outside);
    EXPECT_EQ(outside.Owner(), rig.states);
    rig.Frames(2);
    EXPECT_FALSE(outside.deltas.empty());
}

TEST(CameraStateSwitcherTest, AnEmptyListDoesNothing) {
    Rig rig;
    rig.Start();
    rig.states->SetNextState();
    rig.states->SetPreviousState();
    rig.states->SetFirstState();
    rig.states->SetFirstStateInstantly();
    rig.Frames(5);
    EXPECT_EQ(rig.states->State(), nullptr);
    EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 60.f);
}

TEST(CameraStateSwitcherTest, FrozenStatesAreNotTickedAndResetPutsTheRigBack) {
    Rig rig;
    rig.root->transform().SetPosition({1, 2, 3});
    TickLog& a = rig.AddState<TickLog>(0.5f, 0.f, 60.f);
    rig.Start();
    rig.states->Freeze();
    a.deltas.clear();
    rig.Frames(5);
    EXPECT_TRUE(a.deltas.empty());
    rig.states->Unfreeze();
    rig.Frames(5);
    EXPECT_EQ(a.deltas.size(), 5u);
    rig.root->transform().SetPosition({9, 9, 9});
    rig.states->ResetStates();
    EXPECT_EQ(rig.root->transform().position(), Vector3(1, 2, 3));
}

// ---- the rest of the rig ----

TEST(CameraManagerDebugTest, EStepsForwardAndQBack) {
    Rig rig;
    CameraState& a = rig.AddState(0.1f, 0.f, 60.f);
    CameraState& b = rig.AddState(0.2f, 0.f, 60.f);
    CameraState& c = rig.AddState(0.3f, 0.f, 60.f);
    rig.root->Add<CameraManagerDebug>();
    auto& keys = rig.env.engine->AddModule<testsupport::TestFinger>();
    rig.Start();
    auto press = [&](const char* key) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = key;
        keys.next.push_back(e);
        rig.Frames(1);
    };
    press("E");
    EXPECT_EQ(rig.states->State(), &b);
    press("E");
    EXPECT_EQ(rig.states->State(), &c);
    press("Q");
    EXPECT_EQ(rig.states->State(), &b);
    press("W");
    EXPECT_EQ(rig.states->State(), &b);
    (void)a;
}

TEST(CameraAnimatorTest, AnAnimationHoldsTheStatesUntilItsEnd) {
    Rig rig;
    TickLog& a = rig.AddState<TickLog>(0.5f, 0.f, 60.f);
    rig.env.engine->AddModule<UiModule>();  // it advances the animators
    auto& anim = rig.cam->Add<engine::Animator>();
    anim.AddState("Fly").LocalPosition("", {{0.f, Vector3{0.f}}, {0.5f, Vector3{0, 3, 0}}});
    CameraAnimator& animator = *rig.manager->Animator();
    animator._animator = &anim;
    rig.Start();
    int ended = 0;
    for (int round = 0; round < 2; ++round) {  // an animator switched off at the end plays again
        rig.cam->transform().SetLocalPosition(Vector3{0.f});
        animator.Play("Fly", [&] { ++ended; }, true);
        a.deltas.clear();
        rig.Frames(25);
        EXPECT_TRUE(a.deltas.empty());
        EXPECT_NEAR(rig.cam->transform().localPosition().y, 3.f, 1e-4f);
        animator.EndAnimation();
        EXPECT_EQ(ended, round + 1);
        EXPECT_FALSE(anim.enabled());
        rig.Frames(1);
        EXPECT_EQ(a.deltas.size(), 1u);
    }
    animator.EndAnimation();  // the end action was used up
    EXPECT_EQ(ended, 2);
}

TEST(CameraHelperTest, TheBeltCameraStaysOnWithoutAPlayerLook) {
    gametest::GameEnv env;
    GameObject& drag = env.engine->CreateObject("DragCamera");
    GameObject& belt = env.engine->CreateObject("BeltCamera");
    auto& helper = env.engine->CreateObject("CameraHelper").Add<CameraHelper>();
    helper._dragCamera = &drag;
    helper._beltCamera = &belt;
    drag.SetActive(false);
    belt.SetActive(false);
    helper.OnDragStarted();
    EXPECT_TRUE(drag.activeSelf());
    EXPECT_TRUE(belt.activeSelf());
    helper.OnDragEnded();
    EXPECT_FALSE(drag.activeSelf());
    EXPECT_TRUE(belt.activeSelf());  // no player look registered

    helper.OnDragStarted();
    PlayerSkinHandler::Observers().emplace_back();  // one registered look (a stand-in handle)
    helper.OnDragEnded();
    EXPECT_FALSE(belt.activeSelf());
    PlayerSkinHandler::Observers().clear();
}
