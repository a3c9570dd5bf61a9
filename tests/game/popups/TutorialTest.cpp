/*
 * Follows a tutorial prompt from its fade-in to the touch that ends it, with a stub level
 * controller and a scripted finger. TutorialEnv writes the control type into a configuration file
 * and publishes the controller through LevelState; Place then builds the tutorial from a template.
 * Once its prompt has faded in, the tutorial pauses the level through the shared events object,
 * and a touch lifts that pause and raises Ended. The tests vary the moment of the touch, who made
 * the pause and whether a prompt fits the control type.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "game/common/LevelState.h"
#include "game/game_flow/Configs.h"
#include "game/ui/Tutorial.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestFinger.h"

using namespace game;

namespace {

// The level's events without a game controller: the tutorial pauses and resumes through them.
struct Controller : ILevelController {
    GameEventsHolder* events = nullptr;
    GameEventsHolder* LevelEvents() const override { return events; }
    void LevelWin() override {}
    void LevelFail(FailCause) override {}
};

struct TutorialEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    testsupport::TestFinger* finger = nullptr;
    GameEventsHolder* events = nullptr;
    Controller controller;
    int ended = 0;

    // The control type decides whether the prompt is shown: Place() adds one for taps only, so
    // another type leaves the tutorial without a match.
    explicit TutorialEnv(const char* controlType = "Taps") {
        std::filesystem::create_directories(root / "Configs");
        std::ofstream(root / "Configs/GameConfig.json")
            << R"({"$type": "GameConfig", "control": {"type": ")" << controlType << R"("}})";
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        finger = &engine->AddModule<testsupport::TestFinger>();
        events = &engine->CreateObject("Game").Add<GameEventsHolder>();
        events->IsStarted = true;
        controller.events = events;
        LevelState::SetController(&controller);
    }
    ~TutorialEnv() {
        // LevelState holds a pointer to a member of this object, so it has to be withdrawn before
        // the member is destroyed.
        LevelState::ClearController(&controller);
        Resources::Clear();
    }

    // A tutorial with a prompt for taps, made from a template as the game makes it (the tree
    // first, then its creation hooks). Without a closing animation its close runs the popup's
    // close listeners inside Close(), as a close without an animation does.
    Tutorial& Place(bool animatedClose) {
        // The flag is captured by value because the engine keeps the template after this call has
        // returned.
        engine->RegisterTemplate(animatedClose ? "Animated" : "Plain", [animatedClose](GameObject& go) {
            auto& t = go.Add<Tutorial>();
            GameObject& panel = go.CreateChild("TapsPrompt");
            t._controlPrompts.push_back({ControlType::Taps, &panel.Add<CanvasGroup>()});
            if (animatedClose) {
                auto provider = std::make_shared<CanvasGroupRoot>();
                provider->_canvasGroup = &go.Add<CanvasGroup>();
                t._root = provider;
            }
        });
        auto& t = *Instantiate(animatedClose ? "Animated" : "Plain")->Get<Tutorial>();
        // Counts instead of setting a flag, so that a second Ended would be noticed.
        t.Ended.Subscribe([this] { ++ended; });
        return t;
    }
    // Press and release fall in separate frames, so one touch moves the game on by two frames.
    void Touch() {
        finger->Add(InputEvent::Kind::PointerDown, {500.f, 500.f});
        engine->Frame();
        finger->Add(InputEvent::Kind::PointerUp, {500.f, 500.f});
        engine->Frame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
};

}  // namespace

TEST(TutorialTest, FadesInThenPausesAndTheFirstTouchResumesAndClosesOnce) {
    for (bool animatedClose : {false, true}) {
        SCOPED_TRACE(animatedClose ? "closing animation" : "closed at once");
        TutorialEnv env;
        Tutorial& t = env.Place(animatedClose);
        // Turns false when the tutorial is destroyed, which the plain reference cannot show. After
        // the closing touch neither t nor panel may be used.
        Ref<Tutorial> ref(&t);
        CanvasGroup* panel = t._controlPrompts[0].panel.Get();
        EXPECT_FALSE(panel->gameObject().activeSelf());  // hidden until it starts
        env.Frames(1);
        EXPECT_TRUE(t.IsStarted());
        EXPECT_TRUE(panel->gameObject().activeSelf());
        EXPECT_LT(panel->alpha, 1.f);
        EXPECT_FALSE(env.events->IsPaused);  // not while it fades in
        env.Frames(20);
        EXPECT_FLOAT_EQ(panel->alpha, 1.f);
        EXPECT_TRUE(env.events->IsPaused);
        env.Touch();
        // Holds for both kinds of closing: the game resumes and Ended is raised at the touch,
        // without waiting for a closing animation.
        EXPECT_FALSE(env.events->IsPaused);
        EXPECT_EQ(env.ended, 1);
        env.Touch();  // during the closing animation, or after: nothing more
        env.Frames(30);
        EXPECT_EQ(env.ended, 1);
        EXPECT_FALSE(ref);
    }
}

// The pause belongs to the end of the fade-in. If that fade ran on after the touch, it would pause
// the level with no prompt left to resume it, so the state is checked 30 frames later.
TEST(TutorialTest, ATouchWhileFadingInEndsItWithoutLeavingTheGamePaused) {
    TutorialEnv env;
    env.Place(true);
    env.Frames(2);
    env.Touch();
    env.Frames(30);
    EXPECT_EQ(env.ended, 1);
    EXPECT_FALSE(env.events->IsPaused);
}

// The level is already paused when the tutorial would pause it, so closing must leave that pause
// in place even though Ended is raised as usual.
TEST(TutorialTest, ResumesOnlyAPauseItMade) {
    TutorialEnv env;
    env.events->IsPaused = true;  // the player paused before the prompt came up
    env.Place(true);
    env.Frames(20);
    env.Touch();
    EXPECT_EQ(env.ended, 1);
    EXPECT_TRUE(env.events->IsPaused);
}

TEST(TutorialTest, ASchemeWithoutAPromptShowsNothingPausesNothingAndStillEndsAtTheFirstTouch) {
    TutorialEnv env("UpDownSwipe");
    Tutorial& t = env.Place(true);
    env.Frames(20);
    EXPECT_TRUE(t.IsStarted());
    // The only prompt is for taps and the configured type is another, so it stays hidden through
    // the 20 frames in which a matching one would have faded in and paused the level.
    EXPECT_FALSE(t._controlPrompts[0].panel->gameObject().activeSelf());
    EXPECT_FALSE(env.events->IsPaused);
    env.Touch();
    EXPECT_EQ(env.ended, 1);
}
