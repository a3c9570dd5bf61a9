// The game scene's camera with the shipped content: the drag's framing while the cargo is
// dragged, and one level's camera from its preparation through the verdict to the next one.
#include <gtest/gtest.h>

#include "content/CameraContent.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/Camera.h"
#include "game/camera/CameraHolder.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraStateSwitcher.h"
#include "game/cargo/Drag.h"
#include "game/cargo/Shipment.h"
#include "game/rocket/Rocket.h"
#include "tests/game/content/GameSceneSupport.h"
#include "tests/support/TestFinger.h"

using namespace game;

namespace {

struct CameraScene : gametest::SceneEnv {
    testsupport::TestFinger* finger = nullptr;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    GameObject* follow = nullptr;

    CameraScene() : SceneEnv(0) {
        finger = &engine->AddModule<testsupport::TestFinger>();
        engine->RunFrames(2);
        camera = CameraHolder::Instance->MainCamera();
        brain = camera->gameObject().Get<CameraBrain>();
        follow = engine->ActiveScene().Find("FollowCamera");
    }
    GameObject* Object(const char* name) const { return engine->ActiveScene().Find(name); }
    RocketBase& Rocket() const { return *LevelLogic::Instance->Rocket(); }
    Vector3 Eye() const { return camera->transform().position(); }
    Vector2 OnScreen(const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Where the rig holds the camera now: the target plus the offset blended so far.
    Vector3 RigAim() const {
        return CameraManager::Instance->GetTargetPosition() + CameraManager::Instance->States()->SmoothedPositionOffset();
    }
    // A tank kept full, so that only the test decides the verdict.
    void Fly(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            if (Rocket().Fuel()) Rocket().Fuel()->AddFuel(1.f);
            engine->Frame();
        }
    }
};

}  // namespace

TEST(CameraFramingTest, ADragBlendsIntoTheDragFramingAndItsEndBlendsBack) {
    CameraScene env;
    GameObject* drag = env.Object("DragCamera");
    ASSERT_NE(drag, nullptr);
    ASSERT_FALSE(drag->activeSelf());
    const Vector3 pad = env.Eye();
    const Vector3 framed = drag->transform().position();
    ASSERT_GT(glm::distance(pad, framed), 0.5f);

    ShipmentBase& passenger = *ShipmentHandler::Instance->Shipments.at(0);
    DragElement* hand = nullptr;
    for (const auto& e : passenger.Ragdoll()->dragElements)
        if (e && e->gameObject().name == "LeftHand") hand = e.Get();
    ASSERT_NE(hand, nullptr);
    const Vector2 at = env.OnScreen(hand->transform().position());
    env.finger->Add(InputEvent::Kind::PointerDown, at);
    env.finger->Add(InputEvent::Kind::PointerMove, at);
    env.engine->RunFrames(6);
    EXPECT_TRUE(drag->activeSelf());
    EXPECT_EQ(env.brain->LiveCamera(), drag->Get<VirtualCamera>());
    // Blended, not cut: on the way after a tenth of a second.
    EXPECT_GT(glm::distance(env.Eye(), pad), 0.02f);
    EXPECT_GT(glm::distance(env.Eye(), framed), 0.1f);
    env.Seconds(content::kFramingBlendTime + 0.2);
    EXPECT_LT(glm::distance(env.Eye(), framed), 1e-3f);

    env.finger->Add(InputEvent::Kind::PointerUp, at);
    env.engine->RunFrames(6);
    EXPECT_FALSE(drag->activeSelf());
    EXPECT_FALSE(env.Object("BeltCamera")->activeSelf());  // the passengers' looks are in the scene
    EXPECT_EQ(env.brain->LiveCamera(), env.follow->Get<VirtualCamera>());
    EXPECT_GT(glm::distance(env.Eye(), pad), 0.02f);
    env.Seconds(content::kFramingBlendTime + 0.2);
    EXPECT_LT(glm::distance(env.Eye(), pad), 1e-3f);
}

// One level played to a win and the next to a loss: the camera stands on the pad's framing at
// each preparation, follows the rocket through the launch's draw-back and the flight, and
// stands still from the verdict, so the rocket flies out of the frame upwards within the win's
// wait and the cargo is seen falling at the loss.
TEST(CameraFramingTest, TheCameraFollowsEachFlightStopsAtItsVerdictAndStartsAgainOnThePad) {
    CameraScene env;
    const Vector3 start = env.Eye();
    const float screenHeight = static_cast<float>(Screen::height());
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        EXPECT_LT(glm::distance(env.Eye(), start), 1e-3f);  // back on the pad's framing
        EXPECT_EQ(CameraManager::Instance->States()->State(), CameraManager::Instance->States()->_states.front().Get());
        EXPECT_LT(glm::distance(env.follow->transform().position(), env.RigAim()), 1e-3f);

        GameLogic::Instance->States().TrySetNextState();  // the launch
        env.Fly(2.0 * content::kFlightDelay + 1.0);
        ASSERT_TRUE(GameLogic::Instance->Events().IsStarted);
        // Drawn back from the pad, and following the rocket at the flight's framing.
        EXPECT_GT(glm::distance(env.follow->transform().position(), start), 1.f);
        EXPECT_LT(glm::distance(env.follow->transform().position(), env.RigAim()), 0.05f);

        bool ended = false;
        Connection c = GameLogic::Instance->Events().Ended.Subscribe([&] { ended = true; });
        if (win)
            LevelState::Win();
        else
            LevelState::Fail(FailCause::Fuel);
        ASSERT_TRUE(ended);
        c.Disconnect();
        env.engine->Frame();
        const Vector3 stopped = env.follow->transform().position();
        Ref<RocketBase> rocket(&env.Rocket());
        Ref<Bone> cargo = ShipmentHandler::Instance->Shipments.at(0)->Ragdoll()->Bones().at(0);
        ASSERT_TRUE(cargo);
        const Vector3 cargoAtVerdict = cargo->transform().position();
        bool leftUpwards = false, fallSeen = false;
        // Up to the verdict's wait of three seconds (the next level is built at its end).
        for (int frame = 0; frame < 170; ++frame) {
            env.engine->Frame();
            ASSERT_TRUE(rocket) << "frame " << frame;
            ASSERT_LT(glm::distance(env.follow->transform().position(), stopped), 1e-5f) << "frame " << frame;
            if (env.camera->WorldToScreenPoint(rocket->transform().position()).y > screenHeight) leftUpwards = true;
            if (!cargo) continue;  // gone under the launch site
            const Vector3 body = cargo->transform().position();
            const Vector3 seen = env.camera->WorldToScreenPoint(body);
            if (cargoAtVerdict.y - body.y > 1.f && seen.y > 0.f && seen.y < screenHeight) fallSeen = true;
        }
        if (win) {
            EXPECT_TRUE(leftUpwards);
        } else {
            EXPECT_TRUE(fallSeen);
        }
        env.Seconds(0.5);  // the wait ends and the next attempt is prepared
        ASSERT_FALSE(rocket);  // gone with its level
    }
    EXPECT_LT(glm::distance(env.Eye(), start), 1e-3f);
}
