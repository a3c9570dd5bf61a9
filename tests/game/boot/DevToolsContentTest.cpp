// The testers' tools as a tester meets them under --dev-tools: quick taps on the hidden handle
// open the debug window, its buttons and god mode switch do what they say; and god mode acts
// only with the tools enabled.
#include "content/DevToolsContent.h"
#include "content/GameContent.h"
#include "engine/ui/CanvasGroup.h"
#include "game/camera/CameraManagerDebug.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/Progress.h"
#include "game/services/DevTools.h"
#include "tests/game/boot/BootTestSupport.h"

using namespace boottest;
using namespace game;

namespace {

// The game scene of LevelEnv, built with the developer tools enabled (or not).
struct DevEnv : ContentEnv, LevelObjects {
    content::ScreenInterface hud;
    explicit DevEnv(bool enabled = true) : ContentEnv(&LevelEnv::Assets) {
        DevTools::SetEnabled(enabled);
        engine->RegisterScene(1, "Game", [this](Scene& s) {
            hud = content::BuildScreenInterface(s);
            content::BuildDevTools(&hud.canvas->transform());
            static_cast<LevelObjects&>(*this) = BuildLevelObjects(s);
        });
        engine->LoadSceneNow(1);
        Frames(30);
    }
    DebugWindowHandle* Handle() { return FindObjectOfType<DebugWindowHandle>(true); }
    DebugWindow* Window() { return FindObjectOfType<DebugWindow>(true); }
    bool WindowOpen() { return Window()->gameObject().activeSelf(); }
    // Taps on the handle, each a frame down and a frame up: quick repeats, a fifteenth of a
    // second apart.
    void TapHandle(int taps) {
        for (int i = 0; i < taps; ++i) TapOn(Handle()->gameObject());
    }
    void Press(const char* path) { TapOn(*Window()->gameObject().Find(path)); }
};

}  // namespace

TEST(DevToolsContentTest, ThreeQuickTapsOnTheHiddenHandleOpenTheWindowAndOneTapClosesIt) {
    DevEnv g;
    ASSERT_NE(g.Handle(), nullptr);
    CanvasGroup* look = g.Handle()->gameObject().GetInChildren<CanvasGroup>(true);
    EXPECT_FALSE(g.WindowOpen());
    EXPECT_EQ(look->alpha, 0.f);
    g.TapHandle(2);  // two taps are not enough
    g.Frames(30);
    EXPECT_FALSE(g.WindowOpen());
    for (int i = 0; i < 3; ++i) {  // nor three slow ones: each counts as a first click
        g.TapHandle(1);
        g.Frames(30);
    }
    EXPECT_FALSE(g.WindowOpen());
    g.TapHandle(3);
    EXPECT_TRUE(g.WindowOpen());
    EXPECT_EQ(look->alpha, 1.f);
    g.Frames(30);
    g.TapHandle(1);
    EXPECT_FALSE(g.WindowOpen());
    EXPECT_EQ(look->alpha, 0.f);
}

TEST(DevToolsContentTest, TheGodModeSwitchKeepsItsStateAcrossReopeningAndIsNeverStored) {
    DevEnv g;
    g.TapHandle(3);
    ASSERT_TRUE(g.WindowOpen());
    EXPECT_FALSE(DevTools::GodMode());
    g.Press("Card/GodModeRow/Switch");
    EXPECT_TRUE(ConfigHandler::Main()->player.godMode);
    EXPECT_TRUE(DevTools::GodMode());
    g.Frames(30);
    g.TapHandle(1);
    g.Frames(30);
    g.TapHandle(3);
    ASSERT_TRUE(g.WindowOpen());
    EXPECT_TRUE(g.Window()->_godModeToggle->isOn());
    g.Press("Card/GodModeRow/Switch");
    EXPECT_FALSE(ConfigHandler::Main()->player.godMode);
    for (const PrefsRow& row : Prefs::Rows()) EXPECT_EQ(row.key.find("god"), std::string::npos) << row.key;
}

TEST(DevToolsContentTest, NextLevelMovesOnWithoutPayingOrCountingAWinAndRestartLoadsTheBootScene) {
    DevEnv g;
    g.TapHandle(3);
    const int level = GlobalParameters::LevelNumber();
    const double coins = Economy::CoinsCount();
    const double wins = Stats::WinCount();
    g.Press("Card/NextLevelButton");
    EXPECT_EQ(GlobalParameters::LevelNumber(), level + 1);
    EXPECT_EQ(Economy::CoinsCount(), coins);
    EXPECT_EQ(Stats::WinCount(), wins);
    g.Press("Card/CoinsButton");
    EXPECT_EQ(Economy::CoinsCount(), coins + 1000);
    g.Press("Card/RestartButton");
    g.Frames(2);
    EXPECT_EQ(g.engine->ActiveScene().buildIndex(), 0);
}

TEST(DevToolsContentTest, WithoutTheToolsThereIsNoHandleAndGodModeInTheConfigurationChangesNothing) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "--dev-tools" : "a player's game");
        DevEnv g(enabled);
        EXPECT_EQ(g.Handle() != nullptr, enabled);
        EXPECT_EQ(FindObjectOfType<CameraManagerDebug>(true) != nullptr, enabled) << "the camera's debug keys";
        ConfigHandler::Main()->player.godMode = true;  // as a configuration asset could say
        g.Frames(30);
        ASSERT_FALSE(g.InTopPopup("Window/Card/PlayButton") == nullptr);
        g.TapOn(*g.InTopPopup("Window/Card/PlayButton"));
        g.Frames(30);
        ASSERT_TRUE(g.events->IsStarted);
        g.logic->LevelFail(FailCause::Fuel);
        EXPECT_EQ(g.events->IsStarted, enabled) << "god mode keeps the level from failing only under the tools";
    }
}

TEST(SysUtilsTest, ScalesADesignLengthToTheScreen) {
    gametest::GameEnv env;
    const IntSize screen = Canvas::ScreenSize();
    for (float v : {0.f, 540.f, 1080.f, -30.f}) {
        EXPECT_FLOAT_EQ(SysUtils::GetFloatValueProportionatelyTargetScreenWidth(v), v * screen.width / 1080.f) << v;
        EXPECT_FLOAT_EQ(SysUtils::GetFloatValueProportionatelyTargetScreenHeight(v), v * screen.height / 1920.f) << v;
    }
}
