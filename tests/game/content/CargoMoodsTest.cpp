// The cargo's moods with the shipped content: a thought cloud over each passenger at the win
// (happy) and at a loss (crying when the tank ran dry, falling otherwise), one over the
// passenger nearest a belt a penalty takes off (scared), all gone at the next preparation.
#include <gtest/gtest.h>

#include <vector>

#include "content/FeedbackContent.h"
#include "engine/scene/ParticleSystem.h"
#include "game/belts/Belts.h"
#include "game/cargo/Shipment.h"
#include "game/flight/CloudHandler.h"
#include "game/rocket/Rocket.h"
#include "tests/game/content/GameSceneSupport.h"

using namespace game;

namespace {

constexpr int kLevelFourPassengers = 4;  // main level 5

struct MoodScene : gametest::SceneEnv {
    MoodScene() : SceneEnv(kLevelFourPassengers) { engine->RunFrames(2); }
    RocketBase& Rocket() const { return *LevelLogic::Instance->Rocket(); }
    void LaunchAndFly() {
        GameLogic::Instance->States().TrySetNextState();
        for (int i = 0; i < 60 * 4; ++i) {
            Rocket().Fuel()->AddFuel(1.f);
            engine->Frame();
        }
    }
    std::vector<CloudHandler*> Clouds() const { return engine->ActiveScene().FindObjectsOfType<CloudHandler>(); }
};

// The mood a cloud shows: the one symbol of it that is switched on and playing.
std::vector<std::string> Shown(const CloudHandler& cloud) {
    std::vector<std::string> shown;
    for (const EmoContainer& e : cloud.emotions)
        if (e.emoPart && e.emoPart->gameObject().activeInHierarchy() && e.emoPart->IsAlive())
            shown.push_back(e.emoPart->gameObject().name);
    return shown;
}

}  // namespace

TEST(CargoMoodsTest, EachPassengerShowsTheVerdictsMoodOverItsHeadUntilTheNextPreparation) {
    struct Case {
        bool win;
        FailCause cause;
        const char* mood;
    };
    for (const Case c : {Case{true, FailCause::Unknown, "Happy"}, Case{false, FailCause::Fuel, "Cry"},
                         Case{false, FailCause::Belts, "Falling"}}) {
        SCOPED_TRACE(c.mood);
        MoodScene env;
        env.LaunchAndFly();
        EXPECT_TRUE(env.Clouds().empty());
        if (c.win)
            LevelState::Win();
        else
            LevelState::Fail(c.cause);
        env.Seconds(0.25);
        const std::vector<CloudHandler*> clouds = env.Clouds();
        EXPECT_EQ(clouds.size(), 4u);  // one a passenger
        for (CloudHandler* cloud : clouds) {
            EXPECT_EQ(Shown(*cloud), std::vector<std::string>{c.mood});
            ASSERT_TRUE(cloud->mainParticle);
            EXPECT_GT(cloud->mainParticle->particleCount(), 0);
        }
        env.Capture(std::string("cargo_moods_") + c.mood);
        env.engine->Frame();
        env.Seconds(3.0);  // the verdict's wait, then the next attempt
        EXPECT_TRUE(env.Clouds().empty());
    }
}

TEST(CargoMoodsTest, ABeltTakenOffFrightensThePassengerItHeldNearestTheHead) {
    MoodScene env;
    env.LaunchAndFly();
    BeltsHandler& belts = *env.Rocket().Belts();
    bool removed = false;
    Vector3 nearestHead{0.f}, cloud{0.f};
    // Told after the scene's own listener: the cloud is up, the cargo not yet shaken.
    Connection c = belts.BeltRemoved.Subscribe([&](Belt& belt) {
        removed = true;
        const float beltY = (belt.start->transform().position().y + belt.end->transform().position().y) * 0.5f;
        float best = 1e9f;
        for (const auto& s : ShipmentHandler::Instance->Shipments)
            for (const auto& bone : s->Ragdoll()->Bones())
                if (bone && bone->Physics() && bone->Physics()->ragdollType == BoneType::Head &&
                    std::fabs(bone->transform().position().y - beltY) < best) {
                    best = std::fabs(bone->transform().position().y - beltY);
                    nearestHead = bone->transform().position();
                }
        const std::vector<CloudHandler*> clouds = env.Clouds();
        if (clouds.size() == 1) cloud = clouds[0]->transform().position();
    });
    belts.TryRemoveRandom();
    ASSERT_TRUE(removed);
    EXPECT_NEAR(glm::distance(cloud, nearestHead + Vector3{0.f, content::kCloudAboveHead, 0.f}), 0.f, 1e-4f);
    env.engine->Frame();
    const std::vector<CloudHandler*> clouds = env.Clouds();
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(Shown(*clouds[0]), std::vector<std::string>{"Scared"});
    c.Disconnect();
}
