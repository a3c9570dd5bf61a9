/*
 * Checks the rocket's fuel tank in a started level: the limits of its amount, the burn per frame,
 * the defeat when it runs dry, and the gauge and flames that follow it. FuelEnv writes its own
 * configs, wires the level's logic and runs one frame to start it; tests then take tanks from it
 * and change them by hand. The tank and the defeat react within the call, while the gauge and
 * flames are checked after a frame.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/rocket/Fuel.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
// A running level without screen or popups: the start popup is missing, so the level starts at once.
struct FuelEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    GameLogic* logic = nullptr;
    GameEventsHolder* events = nullptr;
    int fails = 0;
    // With the default rate of 0 nothing burns by itself, so only a test's own calls change the
    // amount. The config files must be on disk before the resources are pointed at them and the
    // game object wakes.
    explicit FuelEnv(float decreaseRate = 0.f) {
        std::filesystem::create_directories(root / "Configs");
        std::ofstream(root / "Configs/GameConfig.json")
            << R"({"$type": "GameConfig", "rocket": {"fuel": {"decreaseRate": )" << decreaseRate << "}}}";
        std::ofstream(root / "Configs/LevelsConfig.json") << R"({"$type": "LevelsConfig", "main": [], "tutorial": []})";
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        GameObject& game = engine->CreateObject("Game");
        // Kept inactive until the events and states are wired, so that no component wakes with its
        // references unset.
        game.SetActive(false);
        events = &game.Add<GameEventsHolder>();
        auto& handler = game.Add<GameStateHandler>();
        logic = &game.Add<GameLogic>();
        logic->_events = events;
        logic->_states = &handler;
        game.SetActive(true);
        events->Defeat.Subscribe([this] { ++fails; });
        engine->Frame();  // Restart: no screen, so the level starts at once
    }
    // Runs before the base class is torn down, and keeps this test's configs from being served to
    // the next one.
    ~FuelEnv() { Resources::Clear(); }
    FuelStorage& Tank() {
        GameObject& go = engine->CreateObject("Tank");
        auto& f = go.Add<FuelStorage>();
        // Init is called by hand and leaves the tank full, at 1.
        f.Init();
        return f;
    }
};
}  // namespace

TEST(FuelTest, BoundsAndNegativeAmounts) {
    FuelEnv env;
    ASSERT_TRUE(env.events->IsStarted);
    FuelStorage& f = env.Tank();
    EXPECT_FLOAT_EQ(f.Value(), 1.f);
    EXPECT_FALSE(f.IsEmpty->Value());
    f.RemoveFuel(0.3f);
    EXPECT_FLOAT_EQ(f.Value(), 0.7f);
    // 0.7 + 0.5 would be 1.2; the amount stops at 1.
    f.AddFuel(0.5f);
    EXPECT_FLOAT_EQ(f.Value(), 1.f);
    f.RemoveFuel(-1.f);
    // Negative amounts are ignored: taken as a plain sum, this call would drain the full tank to 0
    // and lose the level.
    f.AddFuel(-1.f);
    EXPECT_FLOAT_EQ(f.Value(), 1.f);
    int notified = 0;
    f.Amount->SubscribeChanges([&](const float&) { ++notified; });
    f.RemoveFuel(0.5f);
    // Removing nothing changes nothing, so subscribers hear only of the 0.5 before it.
    f.RemoveFuel(0.f);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(env.fails, 0);  // a full or half tank never loses the level
}

TEST(FuelTest, BurnsPerFrameAndAnEmptyTankLoses) {
    FuelEnv env(0.02f);
    FuelStorage& f = env.Tank();
    f.RemoveFuel(0.99f);  // 0.01 left
    f.StartDecreasing();  // runs at once: 0.01 - 0.02 clamps to 0
    EXPECT_FLOAT_EQ(f.Value(), 0.f);
    EXPECT_TRUE(f.IsEmpty->Value());
    // No frame has run since the burn began: the empty tank ends the level inside StartDecreasing,
    // once, with fuel as the cause.
    EXPECT_EQ(env.fails, 1);
    EXPECT_FALSE(env.events->IsStarted);
    EXPECT_EQ(env.logic->LastFailCause(), FailCause::Fuel);
}

TEST(FuelTest, NoFuelBurnsWhilePaused) {
    FuelEnv env(0.01f);
    FuelStorage& f = env.Tank();
    f.StartDecreasing();
    env.engine->RunFrames(10);
    float running = f.Value();
    // Eleven burns of 0.01: one inside StartDecreasing and one in each of the ten frames.
    EXPECT_NEAR(running, 1.f - 0.11f, 1e-4f);
    env.events->IsPaused = true;
    env.engine->RunFrames(10);
    EXPECT_FLOAT_EQ(f.Value(), running);
    env.events->IsPaused = false;
    // The burn resumes by itself after the pause, without another StartDecreasing.
    env.engine->Frame();
    EXPECT_LT(f.Value(), running);
}

TEST(FuelTest, TheGaugeFollowsOnlyTheNewestTank) {
    FuelEnv env;
    GameObject& ui = env.engine->CreateObject("Gauge");
    ui.SetActive(false);
    auto& image = ui.Add<Image>();
    auto& filler = ui.Add<TweenedImageFiller>();
    filler.SetFillingImage(&image);
    auto tr = std::make_shared<TransformRoot>();
    tr->_root = &ui.transform();
    filler._rootProvider = tr;
    auto& presenter = env.engine->CreateObject("Presenter").Add<FuelPresenter>();
    presenter._filler = &filler;
    ui.SetActive(true);
    env.engine->Frame();
    FuelStorage& first = env.Tank();
    FuelStorage& second = env.Tank();  // a new rocket's tank
    ui.SetActive(true);
    env.engine->Frame();
    // Leaves 0.005, so the old tank is not empty and the level goes on. A gauge still bound to it
    // would drop visibly.
    first.RemoveFuel(0.995f);  // the old tank no longer drives the gauge
    env.engine->RunFrames(30);
    EXPECT_FLOAT_EQ(image.fillAmount, 1.f);
    second.RemoveFuel(0.4f);  // 0.6: animated
    env.engine->Frame();
    // Still above 0.6 after one frame, which shows that the fill is moving there and did not jump.
    EXPECT_GT(image.fillAmount, 0.6f);
    env.engine->RunFrames(30);
    EXPECT_NEAR(image.fillAmount, 0.6f, 1e-4f);
    second.RemoveFuel(0.595f);  // 0.005: below the threshold, at once
    env.engine->Frame();
    EXPECT_NEAR(image.fillAmount, 0.005f, 1e-4f);
}

TEST(FuelTest, FlamesFollowTheAmount) {
    FuelEnv env;
    FuelStorage& f = env.Tank();
    GameObject& go = env.engine->CreateObject("Flames");
    go.SetActive(false);
    auto& full = go.CreateChild("Full").Add<ParticleSystem>();
    auto& half = go.CreateChild("Half").Add<ParticleSystem>();
    full.rateOverTime = 40.f;
    // With play on awake off, a flame can only be playing because the effect started it.
    full.playOnAwake = half.playOnAwake = false;
    auto& fx = go.Add<FuelEffects>();
    fx._storage = &f;
    fx._fireParticles.push_back({&full, &half});
    go.SetActive(true);
    env.engine->Frame();
    // Below one half the half flame takes over; at exactly 0.5 the full one is back.
    f.RemoveFuel(0.51f);  // 0.49
    env.engine->Frame();
    EXPECT_FALSE(full.isPlaying());
    EXPECT_TRUE(half.isPlaying());
    EXPECT_EQ(full.rateOverTime, 0.f);
    f.AddFuel(0.01f);  // 0.5
    env.engine->Frame();
    EXPECT_TRUE(full.isPlaying());
    EXPECT_FALSE(half.isPlaying());
    // The rate is the original 40 times the amount, 40 x 0.5 = 20. The original has to be
    // remembered, since the rate itself had been set to 0 in between.
    EXPECT_NEAR(full.rateOverTime, 20.f, 1e-3f);
}
