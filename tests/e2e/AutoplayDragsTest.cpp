// The bot's handling of the cargo before LAUNCH, on the game's own content in-process: left
// alone, every bone is at LAUNCH where the level put it; placed, the bot's drags have moved it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "content/Content.h"
#include "engine/assets/Resources.h"
#include "engine/ui/UiModule.h"
#include "game/cargo/Shipment.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/GameState.h"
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

// The farthest any bone moved from the start of the first level's preparation to LAUNCH.
float MovedBeforeLaunch(tools::DragMode drags) {
    gametest::GameEnv env;
    env.engine->AddModule<tools::AutoplayModule>(tools::AutoplayOptions{1, 1.0, drags}, 1, [](const std::string&) {});
    env.engine->AddModule<UiModule>();
    content::Install(*env.engine, (std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets").string());
    env.engine->LoadSceneNow(0);
    std::map<const Rigidbody*, Vector3> start;
    float moved = -1.f;
    for (int frame = 0; frame < 60 * 60 && moved < 0.f; ++frame) {
        env.engine->RunFrames(1);
        if (start.empty() && In<game::PreparationState>()) start = CargoPoses();
        if (!start.empty() && In<game::FlightState>()) {
            moved = 0.f;
            for (const auto& [body, at] : CargoPoses()) moved = std::max(moved, glm::length(at - start.at(body)));
        }
    }
    Resources::Clear();
    EXPECT_FALSE(start.empty()) << "the first level never showed its cargo";
    EXPECT_GE(moved, 0.f) << "the bot never pressed LAUNCH";
    return moved;
}

TEST(AutoplayDrags, WithoutDragsTheCargoIsLaunchedWhereTheLevelPutIt) {
    EXPECT_LT(MovedBeforeLaunch(tools::DragMode::None), 1e-4f);
    // The bot's own placement moves it, so the measure sees drags when there are any.
    EXPECT_GT(MovedBeforeLaunch(tools::DragMode::Place), 0.02f);
}

}  // namespace
