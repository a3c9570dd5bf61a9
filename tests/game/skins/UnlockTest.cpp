// Unlocking by wins: the percentage shown, the win that unlocks (reported once, selected, the
// count reset at once), a run that ends while the popup is up, and the popup missing.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/game_flow/Progress.h"
#include "game/services/VantrelIntegration.h"
#include "game/skins/UnlockManager.h"
#include "game/ui/GamePopups.h"
#include "tests/game/skins/SkinsTestSupport.h"

using namespace skinstest;

namespace {

// The value starts at -1, which no progress takes, so a popup that never calls UpdateFilling can
// be told from one that reports 0.
struct FillingRecorder : ProgressVisualizerBase {
    float value = -1.f;
    void UpdateFilling(float v) override { value = v; }
};

// Plays won levels against a real UnlockManager, with a popup template whose filling is recorded.
// The close action only counts its runs, so a test can tell a popup that is still open from one
// that has finished.
struct UnlockEnv : SkinsEnv {
    UnlockManager* manager = nullptr;
    int closes = 0;  // the close action (the controller's win popup) ran

    explicit UnlockEnv(const std::vector<SkinRow>& skins, const std::vector<std::string>& popups = {"UnlockPopup"})
        : SkinsEnv(skins, popups) {
        StartScene();
    }
    // Builds what one run of the game needs. After Restart it must be called again, since the new
    // engine has no template, screen or manager, and the manager pointer must be set to the new
    // object.
    void StartScene() {
        engine->RegisterTemplate("UnlockPopup", [](GameObject& r) {
            auto& p = r.Add<UnlockPopup>();
            p._text = &r.CreateChild("Percent").Add<Text>();
            p._icon = &r.CreateChild("Icon").Add<Image>();
            p._progressVisualizer = &r.CreateChild("Filling").Add<FillingRecorder>();
        });
        engine->CreateObject("Services").Add<VantrelIntegration>();
        engine->CreateObject("Screen").Add<GameScreen>();
        StartHandlers();
        manager = &engine->CreateObject("Unlocks").Add<UnlockManager>();
    }
    // One won level as the controller plays it: count it, and show the reward if one is left.
    void Win() {
        // GetNextLocked itself counts the win, even when it returns null, so it must be called
        // exactly once for each win.
        const UnlockSkinData* next = manager->GetNextLocked();
        if (next) manager->OpenAndInitUnlockPopup(next, [this] { ++closes; });
        engine->RunFrames(2);
    }
    UnlockPopup* Shown() const { return dynamic_cast<UnlockPopup*>(GameScreen::Instance->TopPopup()); }
    std::string Percent() const { return Shown() ? Shown()->_text->text : "no popup"; }
    // Two seconds at 60 frames a second are 120 frames; the two more leave room for the closing
    // itself.
    void WaitForClose() { engine->RunFrames(2 * 60 + 2); }
    // Counts the reports for one id, while every unlock report in the file, whatever its id, must
    // name "milestone" as its condition. If nothing was written yet, the loop does not run and the
    // count is 0.
    int UnlockReports(const std::string& id) {
        int n = 0;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "skin_unlock") {
                EXPECT_EQ(j["unlockCondition"], "milestone");
                n += j["content_id"] == id;
            }
        }
        return n;
    }
};

// Both locked skins need eight wins. As the count restarts after each unlock, r1 takes eight wins
// of its own, not the same eight as p1.
const std::vector<SkinRow> kLadder = {
    {"p0", SkinType::Player, false, 1}, {"r0", SkinType::Rocket, false, 1},
    {"p1", SkinType::Player, true, 8},  {"r1", SkinType::Rocket, true, 8},
};

TEST(UnlockPopupTest, PercentageOfEachWinTowardsEight) {
    const UnlockSkinData eight;  // levelsToUnlock 8, the default
    // Halves go to the even neighbour: 1/8 is 12.5 and shows 12%, while 3/8 is 37.5 and shows 38%.
    // The ninth win stays at 100%.
    const char* expected[] = {"0%", "12%", "25%", "38%", "50%", "62%", "75%", "88%", "100%", "100%"};
    for (int wins = 0; wins <= 9; ++wins)
        EXPECT_EQ(UnlockPopup::ConvertToPercentage(UnlockPopup::CalculateProgress(eight, wins)), expected[wins]) << wins;
    UnlockSkinData free;
    // A skin that needs no wins counts as complete, with no division by zero.
    free.levelsToUnlock = 0;
    EXPECT_EQ(UnlockPopup::CalculateProgress(free, 1), 1.f);
}

TEST(UnlockManagerTest, TheEighthWinUnlocksReportsOnceSelectsAndResetsBeforeThePopupCloses) {
    UnlockEnv env(kLadder);
    for (int win = 1; win <= 7; ++win) {
        env.Win();
        EXPECT_EQ(Prefs::GetString("WinCountSinceLastUnlock"), std::to_string(win));
        // Each popup is left to close before the next win, so seven wins give seven runs of the
        // close action.
        env.WaitForClose();
    }
    EXPECT_EQ(env.closes, 7);
    EXPECT_EQ(SkinsEnv::Skin("p1")->IsLocked(), true);

    env.Win();
    EXPECT_EQ(env.Percent(), "100%");
    EXPECT_FLOAT_EQ(static_cast<FillingRecorder*>(env.Shown()->_progressVisualizer.Get())->value, 1.f);
    // Everything from here to the reports is checked with the popup still open: the unlock, the
    // selection and the reset must not wait for it to close.
    EXPECT_EQ(Prefs::GetString("p1_locked"), "False");
    EXPECT_EQ(Prefs::GetString("Selected_PlayerSkin_ID"), "p1");
    EXPECT_EQ(env.player->Selected()->ID, "p1");
    EXPECT_EQ(env.rocket->Selected()->ID, "r0");  // the other kind keeps its own
    EXPECT_EQ(Prefs::GetString("WinCountSinceLastUnlock"), "0");
    EXPECT_EQ(env.UnlockReports("p1"), 1);
    EXPECT_TRUE(env.engine->ActiveScene().FindObjectsOfType<Button>().empty());  // no tap-to-close
    // Win has already run 2 frames, so this makes 112, short of the 120 the popup stays open. The
    // 12 frames after it make 124, which is past them.
    env.engine->RunFrames(2 * 60 - 10);
    EXPECT_EQ(env.closes, 7);  // open for two seconds
    env.engine->RunFrames(12);
    EXPECT_EQ(env.closes, 8);
    EXPECT_EQ(env.Shown(), nullptr);

    env.Win();  // the next reward, of the other kind, starts from one
    // One win of eight since the reset. Had the old count gone on, this would show 100% and unlock
    // r1.
    EXPECT_EQ(env.Percent(), "12%");
    EXPECT_EQ(env.UnlockReports("p1"), 1);
    EXPECT_EQ(env.UnlockReports("r1"), 0);
}

TEST(UnlockManagerTest, ARunEndedWhileThePopupIsUpDoesNotHandOutTheNextSkin) {
    // p2 needs two wins. If the win that unlocked p1 were still counted after the restart, the
    // next win would be the second and hand out p2 as well.
    UnlockEnv env({{"p0", SkinType::Player, false, 1}, {"p1", SkinType::Player, true, 1}, {"p2", SkinType::Player, true, 2}});
    env.Win();
    ASSERT_NE(env.Shown(), nullptr);
    EXPECT_EQ(Prefs::GetString("p1_locked"), "False");
    env.Restart();  // the game is ended with the popup up: no close action runs
    env.StartScene();
    env.Win();
    EXPECT_EQ(Prefs::GetString("WinCountSinceLastUnlock"), "1");
    EXPECT_EQ(env.Percent(), "50%");
    EXPECT_TRUE(SkinsEnv::Skin("p2")->IsLocked());
    EXPECT_EQ(env.player->Selected()->ID, "p1");
    EXPECT_EQ(env.UnlockReports("p1"), 1);
    EXPECT_EQ(env.UnlockReports("p2"), 0);
}

TEST(UnlockManagerTest, WithoutAnUnlockPopupTheSkinIsStillUnlockedAndTheFlowGoesOn) {
    // The first pass does not list the popup's name at all, the second lists it with a template
    // that holds no UnlockPopup. Both must end alike.
    for (bool listed : {false, true}) {
        UnlockEnv env({{"p0", SkinType::Player, false, 1}, {"p1", SkinType::Player, true, 2}},
                      listed ? std::vector<std::string>{"UnlockPopup"} : std::vector<std::string>{});
        if (listed)  // listed, but its template is of another class: as good as missing
            env.engine->RegisterTemplate("UnlockPopup", [](GameObject& r) { r.Add<WinPopup>(); });
        LogCapture log;
        env.Win();
        // With no popup to wait for, the close action has run by the end of Win's two frames, not
        // two seconds later.
        EXPECT_EQ(env.closes, 1) << listed;
        EXPECT_EQ(Prefs::GetString("WinCountSinceLastUnlock"), "1");
        env.Win();
        EXPECT_EQ(env.closes, 2);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Popup not found UnlockPopup"));
        EXPECT_EQ(env.player->Selected()->ID, "p1");
        EXPECT_EQ(Prefs::GetString("WinCountSinceLastUnlock"), "0");
        EXPECT_EQ(env.UnlockReports("p1"), 1);
        EXPECT_EQ(GameScreen::Instance->OpenCount(), 0u);
    }
}

TEST(UnlockManagerTest, WinsGoOnCountingOnceEverySkinIsUnlocked) {
    UnlockEnv env({{"p0", SkinType::Player, false, 1}});
    // No skin is locked, so both calls return null, yet each still adds one to the count.
    EXPECT_EQ(env.manager->GetNextLocked(), nullptr);
    EXPECT_EQ(env.manager->GetNextLocked(), nullptr);
    EXPECT_EQ(Stats::WinCountSinceLastUnlock(), 2.0);
}

}  // namespace
