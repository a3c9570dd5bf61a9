// The bot's handling of the cargo before LAUNCH, on the game's own content in-process: left
// alone, every bone is at LAUNCH where the level put it; placed, the bot's drags have moved it;
// and the dial takes taps soon after LAUNCH.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "content/Content.h"
#include "engine/assets/Resources.h"
#include "engine/ui/UiModule.h"
#include "game/cargo/Shipment.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/GameState.h"
#include "game/minigame/FuelMinigame.h"
#include "tests/game/GameTestSupport.h"
#include "tools/autoplay/AutoplayBot.h"

using namespace engine;

namespace {

// Where every bone of the cargo is now.
std::map<const Rigidbody*, Vector3> CargoPoses() {
    std::map<const Rigidbody*, Vector3> poses;
    if (!game::ShipmentHandler::Instance) return poses;
    for (const Ref<game::ShipmentBase>& shipment : game::ShipmentHandler::Instance->Shipments) {
        if (!shipment || !shipment->Ragdoll()) continue;
        for (const Ref<game::Bone>& bone : shipment->Ragdoll()->Bones())
            if (const Rigidbody* body = bone && bone->Physics() ? bone->Physics()->rigidbody() : nullptr)
                poses[body] = body->transform().position();
    }
    return poses;
}

template <class S>
bool In() {
    game::GameLogic* logic = game::GameLogic::Instance;
    return logic && logic->_events && logic->Events().IsStarted && logic->_states &&
           dynamic_cast<S*>(logic->States().CurrentState());
}

struct Launch {
    float moved = -1.f;        // the farthest any bone moved from the preparation's start to LAUNCH
    double dialSeconds = -1.0;  // from LAUNCH to the dial taking taps
};

// The first level played by the bot, watched frame by frame up to the dial taking taps.
Launch FirstLaunch(tools::DragMode drags) {
    gametest::GameEnv env;
    env.engine->AddModule<tools::AutoplayModule>(tools::AutoplayOptions{1, 1.0, drags}, 1, [](const std::string&) {});
    env.engine->AddModule<UiModule>();
    content::Install(*env.engine, (std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets").string());
    env.engine->LoadSceneNow(0);
    std::map<const Rigidbody*, Vector3> start;
    Launch launch;
    double launchedAt = -1.0;
    for (int frame = 0; frame < 60 * 60 && launch.dialSeconds < 0.0; ++frame) {
        env.engine->RunFrames(1);
        const double now = env.engine->clock().time;
        if (start.empty() && In<game::PreparationState>()) start = CargoPoses();
        if (!start.empty() && launchedAt < 0.0 && In<game::FlightState>()) {
            launchedAt = now;
            launch.moved = 0.f;
            for (const auto& [body, at] : CargoPoses()) launch.moved = std::max(launch.moved, glm::length(at - start.at(body)));
        }
        const game::FuelMinigame* dial = FindObjectOfType<game::FuelMinigame>(true);
        if (launchedAt >= 0.0 && dial && dial->IsActive() && !dial->IsPaused() && game::LevelState::IsPlaying())
            launch.dialSeconds = now - launchedAt;
    }
    Resources::Clear();
    EXPECT_FALSE(start.empty()) << "the first level never showed its cargo";
    EXPECT_GE(launchedAt, 0.0) << "the bot never pressed LAUNCH";
    EXPECT_GE(launch.dialSeconds, 0.0) << "the dial never took taps";
    return launch;
}

TEST(AutoplayDrags, WithoutDragsTheCargoIsLaunchedWhereTheLevelPutIt) {
    EXPECT_LT(FirstLaunch(tools::DragMode::None).moved, 1e-4f);
    // The bot's own placement moves it, so the measure sees drags when there are any.
    EXPECT_GT(FirstLaunch(tools::DragMode::Place).moved, 0.02f);
}

// A player waits at most three seconds of game time from pressing LAUNCH to the first tap
// that counts (the belts tightening, then the lift-off).
TEST(AutoplayDrags, TheDialTakesTapsWithinThreeSecondsOfLaunch) {
    const Launch launch = FirstLaunch(tools::DragMode::None);
    EXPECT_LE(launch.dialSeconds, 3.0 + 1e-6);
    std::printf("LAUNCH to the dial taking taps: %.3f s\n", launch.dialSeconds);
}

}  // namespace
