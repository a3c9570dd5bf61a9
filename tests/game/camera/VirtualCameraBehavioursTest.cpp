#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"
#include "game/camera/VirtualCameraBehaviours.h"
#include "game/common/LevelState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {

struct StandingRocket : RocketBase {
    void StartFly() override {}
    void StopFly() override {}
};

struct EventsOnly : ILevelController {
    GameEventsHolder* events = nullptr;
    GameEventsHolder* LevelEvents() const override { return events; }
    void LevelWin() override {}
    void LevelFail(FailCause) override {}
};

// A level's lifecycle without its game: the events, the level builder and a main camera with
// its brain, and a follow camera carrying the behaviours under test.
struct Level {
    gametest::GameEnv env;
    EventsOnly controller;
    GameEventsHolder* events = nullptr;
    LevelLogic* level = nullptr;
    GameObject* main = nullptr;
    GameObject* follow = nullptr;
    VirtualCamera* vcam = nullptr;

    Level() {
        GameObject& game = env.engine->CreateObject("Game");
        events = &game.Add<GameEventsHolder>();
        controller.events = events;
        LevelState::SetController(&controller);
        level = &env.engine->CreateObject("Level").Add<LevelLogic>();
        main = &env.engine->CreateObject("Main Camera");
        main->Add<CameraBrain>().defaultBlendTime = 0.f;
        follow = &env.engine->CreateObject("FollowCamera");
        follow->transform().SetPosition({0, 3, -9});
        vcam = &follow->Add<VirtualCamera>();
        vcam->body.followOffset = {0, 3, -9};
        vcam->body.damping = Vector3{0.f};
    }
    ~Level() { LevelState::ClearController(&controller); }

    RocketBase& NewRocket(const Vector3& at) {
        GameObject& r = env.engine->CreateObject("Rocket");
        r.transform().SetPosition(at);
        auto& rocket = r.Add<StandingRocket>();
        level->SetRocket(&rocket);
        return rocket;
    }
};

}  // namespace

// From the level's building to its verdict the camera follows the rocket; at the verdict it
// stops where it is while the rocket flies on.
TEST(VirtualCameraTargetSetterTest, FollowsTheRocketFromPreparedUntilTheEnd) {
    Level l;
    l.follow->Add<VirtualCameraTargetSetter>();
    l.env.engine->Frame();
    RocketBase& rocket = l.NewRocket({0, 0, 0});
    l.level->Prepared.Raise();
    EXPECT_EQ(l.vcam->follow.Get(), &rocket.transform());
    rocket.transform().SetPosition({0, 40, 0});
    l.env.engine->Frame();
    EXPECT_NEAR(l.main->transform().position().y, 43.f, 1e-4f);

    l.events->OnEndLevel();
    EXPECT_FALSE(l.vcam->follow);
    rocket.transform().SetPosition({0, 90, 0});
    l.env.engine->RunFrames(3);
    EXPECT_NEAR(l.main->transform().position().y, 43.f, 1e-4f);
}

// Preparing puts the camera back at its start before the next rocket is built; Prepared then
// follows the new one. Once switched off the resetter leaves the camera alone for good.
TEST(VirtualCameraPositionResetterTest, PreparingPutsTheCameraBackUntilItIsSwitchedOff) {
    Level l;
    l.follow->transform().SetEulerAngles({15.f, 0.f, 0.f});
    l.follow->Add<VirtualCameraTargetSetter>();
    auto& resetter = l.follow->Add<VirtualCameraPositionResetter>();
    l.env.engine->Frame();
    l.NewRocket({0, 0, 0}).transform().SetPosition({5, 60, 0});
    l.level->Prepared.Raise();
    l.env.engine->RunFrames(2);
    l.events->OnEndLevel();
    EXPECT_NEAR(l.follow->transform().position().y, 63.f, 1e-4f);

    l.events->OnPreparing();
    EXPECT_EQ(l.follow->transform().position(), Vector3(0, 3, -9));
    EXPECT_EQ(l.follow->transform().rotation(), Quat::Identity());
    l.env.engine->Frame();
    EXPECT_NEAR(l.main->transform().position().y, 3.f, 1e-4f);
    l.NewRocket({0, 0, 0}).transform().SetPosition({0, 20, 0});
    l.level->Prepared.Raise();
    l.env.engine->Frame();
    EXPECT_NEAR(l.main->transform().position().y, 23.f, 1e-4f);

    resetter.SetEnabled(false);
    resetter.SetEnabled(true);
    l.events->OnEndLevel();
    l.events->OnPreparing();
    EXPECT_NEAR(l.follow->transform().position().y, 23.f, 1e-4f);
}

// Held at 10 while its target climbs to 500; switched off, the camera goes up with it.
TEST(LockCameraYTest, HoldsTheHeightWhileEnabled) {
    Level l;
    auto& lock = l.follow->Add<LockCameraY>();
    GameObject& target = l.env.engine->CreateObject("Target");
    target.transform().SetPosition({2, 500, 0});
    l.vcam->follow = &target.transform();
    l.env.engine->RunFrames(2);
    EXPECT_NEAR(l.main->transform().position().y, 10.f, 1e-4f);
    EXPECT_NEAR(l.main->transform().position().x, 2.f, 1e-4f);  // the other axes still follow
    lock.SetEnabled(false);
    l.env.engine->Frame();
    EXPECT_NEAR(l.main->transform().position().y, 503.f, 1e-4f);
}
