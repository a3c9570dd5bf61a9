// The game's popups and screen interface as the player meets them: each popup opens by its
// name with its class, scales in and out, and its buttons, pressed where they are drawn, do
// what they say; the pause button pauses only a running level, and a pause never outlives
// its popup.
#include <functional>

#include "content/GameContent.h"
#include "content/PopupContent.h"
#include "engine/ui/CanvasGroup.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/Progress.h"
#include "game/skins/StorePopup.h"
#include "game/skins/UnlockManager.h"
#include "tests/game/boot/BootTestSupport.h"

using namespace boottest;
using namespace game;

namespace {

struct PopupCase {
    const char* name;
    std::function<bool(Popup*)> isExpectedClass;
};

TEST(PopupContentTest, EveryPopupIsListedOpensWithItsClassScalesInAndCloses) {
    LevelEnv g;
    for (const PopupCase& c : {
             PopupCase{"StartGamePopup", [](Popup* p) { return dynamic_cast<StartGamePopup*>(p) != nullptr; }},
             PopupCase{"PausePopup", [](Popup* p) { return dynamic_cast<PausePopup*>(p) != nullptr; }},
             PopupCase{"SettingsPopup", [](Popup* p) { return dynamic_cast<SettingsPopup*>(p) != nullptr; }},
             PopupCase{"WinPopup", [](Popup* p) { return dynamic_cast<WinPopup*>(p) != nullptr; }},
             PopupCase{"LosePopup", [](Popup* p) { return dynamic_cast<LosePopup*>(p) != nullptr; }},
             PopupCase{"LicensePopup", [](Popup* p) { return dynamic_cast<LicensePopup*>(p) != nullptr; }},
             PopupCase{"UnlockPopup", [](Popup* p) { return dynamic_cast<UnlockPopup*>(p) != nullptr; }},
             PopupCase{"StorePopup", [](Popup* p) { return dynamic_cast<StorePopup*>(p) != nullptr; }},
         }) {
        EXPECT_EQ(PopupsHandler::GetPopup(c.name), c.name) << c.name << " is not listed or has no template";
        Popup* opened = nullptr;
        GameScreen::Instance->OpenPopup<Popup>(c.name, true, [&](Popup* p) { opened = p; });
        g.Frames(1);
        ASSERT_NE(opened, nullptr) << c.name;
        EXPECT_TRUE(c.isExpectedClass(opened)) << c.name;
        Ref<Popup> popup(opened);
        GameObject* window = opened->gameObject().Find("Window");
        ASSERT_NE(window, nullptr) << c.name;
        // Hidden until its opening plays, then full size and opaque.
        EXPECT_EQ(window->Get<CanvasGroup>()->alpha, 0.f) << c.name;
        g.Settle();
        EXPECT_FLOAT_EQ(window->transform().localScale().x, 1.f) << c.name;
        EXPECT_FLOAT_EQ(window->Get<CanvasGroup>()->alpha, 1.f) << c.name;
        opened->Close();
        g.Settle();
        EXPECT_FALSE(popup) << c.name << " is still there after closing";
    }
}

TEST(PopupContentTest, PlayStartsTheLevelWhichShowsTheLaunchButtonAndLaunchHidesIt) {
    LevelEnv g;
    GameObject& launch = *g.hud.launchButton->gameObject().Find("LaunchButton");
    g.Settle();
    EXPECT_FALSE(launch.activeSelf());  // hidden until the preparation state is entered
    g.StartLevel();
    EXPECT_EQ(g.OpenCount(), 0u);
    EXPECT_EQ(g.logic->States().CurrentState(), g.preparation);
    EXPECT_TRUE(launch.activeSelf());
    EXPECT_FLOAT_EQ(launch.Get<CanvasGroup>()->alpha, 1.f);
    g.TapOn(*launch.Find("Button"));
    EXPECT_EQ(g.logic->States().CurrentState(), g.flight);
    g.Settle();
    EXPECT_FALSE(launch.activeSelf());
}

TEST(PopupContentTest, TheStartPopupsGearOpensTheSettingsAboveIt) {
    LevelEnv g;
    g.Settle();
    g.Press("SettingsButton");
    g.Settle();
    EXPECT_EQ(g.OpenCount(), 2u);
    EXPECT_NE(dynamic_cast<SettingsPopup*>(g.Top()), nullptr);
    EXPECT_FALSE(g.events->IsStarted);  // the level waits for the start popup
}

struct SwitchCase {
    const char* row;
    const char* key;
};

TEST(PopupContentTest, SettingsSwitchesShowAndStoreTheirStates) {
    for (const SwitchCase& c : {SwitchCase{"SoundRow", "SoundState"}, SwitchCase{"MusicRow", "MusicState"}}) {
        LevelEnv g;
        g.StartLevel();
        Economy::SetCoinsCount(130);
        g.logic->SetPauseSettings();
        g.Settle();
        auto* settings = dynamic_cast<SettingsPopup*>(g.Top());
        ASSERT_NE(settings, nullptr);
        const std::string path = std::string("Window/Card/") + c.row + "/Switch";
        Toggle* toggle = g.InTopPopup(path)->Get<Toggle>();
        EXPECT_TRUE(toggle->isOn()) << c.row << ": a fresh install is on";
        EXPECT_EQ(g.InTopPopup("Window/Card/Coins/Value")->Get<Text>()->text, "130");
        EXPECT_EQ(g.InTopPopup("Window/Card/BuildVersion")->Get<Text>()->text, std::string("Build version: ") + LIFTLOAD_VERSION);
        g.TapOn(toggle->gameObject());
        EXPECT_FALSE(toggle->isOn()) << c.row;
        EXPECT_EQ(Prefs::GetInt(c.key, 1), 0) << c.row;
        g.Press("DoneButton");
        g.Settle();
        EXPECT_EQ(g.OpenCount(), 0u);
        EXPECT_FALSE(g.events->IsPaused) << "closing the settings leaves the pause they opened with";
        g.logic->SetPauseSettings();
        g.Settle();
        EXPECT_FALSE(g.InTopPopup(path)->Get<Toggle>()->isOn()) << c.row << ": opened again, it shows what was stored";
    }
}

TEST(PopupContentTest, ThePauseButtonPausesOnlyARunningLevel) {
    LevelEnv g;
    GameObject& pause = g.hud.pauseButton->gameObject();
    g.Settle();
    EXPECT_EQ(g.hud.pauseButton->GetInParent<CanvasGroup>()->alpha, 0.f);  // hidden under the start popup
    g.StartLevel();
    EXPECT_FLOAT_EQ(g.hud.pauseButton->GetInParent<CanvasGroup>()->alpha, 1.f);
    Economy::SetCoinsCount(42);
    g.TapOn(pause);
    g.Settle();
    EXPECT_TRUE(g.events->IsPaused);
    ASSERT_NE(dynamic_cast<PausePopup*>(g.Top()), nullptr);
    EXPECT_EQ(g.InTopPopup("Window/Card/Coins/Value")->Get<Text>()->text, "42");
    // Resume tapped twice while the card shrinks: one resume, no second pause.
    Vector2 resume = ContentEnv::ScreenPoint(*g.InTopPopup("Window/Card/ResumeButton"));
    g.Tap(resume);
    g.Tap(resume);
    g.Settle();
    EXPECT_FALSE(g.events->IsPaused);
    EXPECT_EQ(g.OpenCount(), 0u);

    // Between a verdict and its popup the level no longer runs: the button is gone and a tap
    // where it was pauses nothing.
    g.logic->LevelFail();
    g.Settle();
    g.Tap(ContentEnv::ScreenPoint(pause));
    g.Settle();
    EXPECT_FALSE(g.events->IsPaused);
    EXPECT_EQ(g.OpenCount(), 0u);
}

TEST(PopupContentTest, ClosingThePauseByItsDimmedAreaResumesTheGame) {
    LevelEnv g;
    g.StartLevel();
    g.logic->SetPause();
    g.Settle();
    ASSERT_NE(dynamic_cast<PausePopup*>(g.Top()), nullptr);
    g.Tap({540.f, 1860.f});  // above the card, on the dimmed area
    g.Settle();
    EXPECT_EQ(g.OpenCount(), 0u);
    EXPECT_FALSE(g.events->IsPaused);
    EXPECT_TRUE(g.events->IsStarted);
    // Paused again and closed again the same way: each close resumes once.
    g.logic->SetPause();
    g.Settle();
    g.Tap({540.f, 60.f});
    g.Settle();
    EXPECT_FALSE(g.events->IsPaused);
}

TEST(PopupContentTest, RestartFromThePauseStartsTheLevelAgainUnpaused) {
    LevelEnv g;
    g.StartLevel();
    EXPECT_EQ(GlobalParameters::AttemptCount(), 1);
    g.logic->SetPause();
    g.Settle();
    g.Press("RestartButton");
    g.Settle();
    EXPECT_FALSE(g.events->IsPaused);
    EXPECT_FALSE(g.events->IsStarted);
    EXPECT_EQ(GlobalParameters::AttemptCount(), 2);
    EXPECT_EQ(g.OpenCount(), 1u);
    EXPECT_NE(dynamic_cast<StartGamePopup*>(g.Top()), nullptr);
    // The preparation was left: no launch button waits under the new start popup.
    EXPECT_FALSE(g.hud.launchButton->gameObject().Find("LaunchButton")->activeSelf());
}

TEST(PopupContentTest, ContinueAfterAWinGoesOnAndTryAgainAfterALossReplays) {
    LevelEnv g;
    g.StartLevel();
    g.logic->LevelWin();
    g.Frames(3 * 60 + 2);
    g.Settle();
    ASSERT_NE(dynamic_cast<WinPopup*>(g.Top()), nullptr);
    EXPECT_EQ(g.InTopPopup("Window/Card/Reward/Value")->Get<Text>()->text, std::to_string(g.logic->Reward().coinsCount));
    g.Press("ContinueButton");
    g.Settle();
    EXPECT_EQ(GlobalParameters::LevelNumber(), 1);
    g.StartLevel();
    g.logic->LevelFail();
    g.Frames(3 * 60 + 2);
    g.Settle();
    ASSERT_NE(dynamic_cast<LosePopup*>(g.Top()), nullptr);
    g.Press("RetryButton");
    g.Settle();
    EXPECT_EQ(GlobalParameters::LevelNumber(), 1);
    EXPECT_EQ(GlobalParameters::AttemptCount(), 2);
    EXPECT_NE(dynamic_cast<StartGamePopup*>(g.Top()), nullptr);
}

// The level the player is on reads the same on the start popup, in the HUD and in the bot's
// verdict lines: the displayed level counter, whatever it was saved as, and the next one once
// a win has been continued. The HUD's coins are the saved coins.
TEST(PopupContentTest, TheLevelNumberAndTheCoinsFollowTheSavedCounters) {
    LevelEnv g;
    auto hudLevel = [&] { return g.hud.levelText->_text->text; };
    auto popupTitle = [&] { return g.InTopPopup("Window/Card/Header/Title")->Get<Text>()->text; };
    for (double counter : {1.0, 7.0, 12.0}) {
        GlobalParameters::SetDoubleLevelNumber(counter);
        g.Settle();
        const std::string want = "LEVEL " + std::to_string(static_cast<int>(counter));
        EXPECT_EQ(hudLevel(), want);
        ASSERT_NE(dynamic_cast<StartGamePopup*>(g.Top()), nullptr);
        g.Top()->Close();  // a fresh start popup reads the counter as it opens
        g.Settle();
        g.logic->Restart();
        g.Settle();
        EXPECT_EQ(popupTitle(), want);
    }
    g.StartLevel();
    EXPECT_EQ(hudLevel(), "LEVEL 12");
    g.logic->LevelWin();
    g.Frames(3 * 60 + 2);
    g.Settle();
    g.Press("ContinueButton");
    g.Settle();
    EXPECT_EQ(popupTitle(), "LEVEL 13");
    EXPECT_EQ(hudLevel(), "LEVEL 13");

    Economy::SetCoinsCount(25);
    g.Frames(1);
    EXPECT_EQ(g.hud.coinsText->_text->text, "25");
}

TEST(PopupContentTest, TheWinsStarsCountTheCargoLostOnTheWay) {
    struct Case {
        int shipments, delivered, stars;
    };
    for (const Case& c : {Case{3, 3, 3}, Case{1, 1, 3}, Case{0, 0, 3}, Case{3, 2, 2}, Case{2, 1, 2}, Case{3, 1, 1},
                          Case{5, 2, 1}, Case{4, 0, 1}})
        EXPECT_EQ(content::FlightStars(c.shipments, c.delivered), c.stars) << c.shipments << " " << c.delivered;
}

// After a win with one of three pieces lost, the popup shows two stars lit and the third faint.
TEST(PopupContentTest, TheWinPopupLightsTheStarsTheFlightEarned) {
    LevelEnv g;
    for (int delivered : {3, 2, 1}) {
        g.StartLevel();
        g.logic->LevelWin();
        ASSERT_NE(content::FlightTally::Instance, nullptr);
        content::FlightTally::Instance->shipments = 3;
        content::FlightTally::Instance->delivered = delivered;
        g.Frames(3 * 60 + 2);
        g.Settle();
        ASSERT_NE(dynamic_cast<WinPopup*>(g.Top()), nullptr);
        int lit = 0;
        for (Transform* child : g.InTopPopup("Window/Card")->transform().children())
            if (child->gameObject().name == "Star" && child->gameObject().Get<Image>()->color.a > 0.99f) ++lit;
        EXPECT_EQ(lit, content::FlightStars(3, delivered)) << delivered;
        g.Press("ContinueButton");
        g.Settle();
    }
}

// Every text of the HUD and of every popup reads on what it sits on: the HUD over the palest
// sky of a climb, each popup over its dimmed panel.
TEST(PopupContentTest, EveryTextOfTheHudAndThePopupsReadsOnItsBackground) {
    LevelEnv g;
    g.StartLevel();  // the launch button shows
    content::BuildFuelGauge(*g.hud.fuelGauge);
    ExpectReadable(ReadTexts(g.hud.canvas->gameObject(), Color::Hex(0xe9f6ff)));
    for (const char* name : content::kPopupNames) {
        Popup* opened = nullptr;
        GameScreen::Instance->OpenPopup<Popup>(name, true, [&](Popup* p) { opened = p; });
        g.Settle();
        ASSERT_NE(opened, nullptr) << name;
        ExpectReadable(ReadTexts(opened->gameObject(), Color::Hex(0x5a6070)));
        opened->Close();
        g.Settle();
    }
}

}  // namespace
