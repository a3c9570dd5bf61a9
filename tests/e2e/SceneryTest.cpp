// The launch site's scenery through the program: won levels step the themes on, the next
// scenery is shown once enough of them are won, and a restart of the program shows it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/store/Prefs.h"
#include "tests/e2e/Captures.h"
#include "tests/e2e/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;

int Wins(const std::string& out) {
    const std::regex win(R"(level \d+ win )");
    return static_cast<int>(std::distance(std::sregex_iterator(out.begin(), out.end(), win), std::sregex_iterator()));
}

TEST(SceneryTest, EnoughWinsShowTheNextSceneryAndARestartShowsItAgain) {
    e2e::TempDirs dirs("liftload-scenery-");
    const fs::path dir = dirs.Make();
    const fs::path png = dirs.Make();
    // Three wins are the meadow's share; the capture is of the first level's pad.
    const e2e::RunResult played = e2e::Exec("--headless --autoplay --levels 3 --skill 1 --seed 1 --data-dir " + dir.string() +
                                            " --capture 1.5:" + (png / "first.png").string());
    ASSERT_EQ(played.code, 0) << played.err;
    ASSERT_EQ(Wins(played.out), 3) << played.out;
    EXPECT_EQ(e2e::SceneryShown(png / "first.png"), "Meadow");
    {
        auto prefs = PrefsStore::Open(dir);
        EXPECT_EQ(prefs->GetInt("PROGRESS_SELECTED_Player_state_ThemeDesert", 0), 3);
        EXPECT_EQ(prefs->GetString("SelectedPlayerID_Theme"), "ThemeDesert");
        EXPECT_EQ(prefs->GetInt("SELECTED_VISUAL_VARIANT", -1), 1);  // the desert's place in the visual configuration
    }

    // The program started again on the same saves: the next level stands on the desert.
    const e2e::RunResult again = e2e::Exec("--headless --autoplay --levels 1 --skill 1 --seed 1 --seconds 2 --data-dir " +
                                           dir.string() + " --capture 1.5:" + (png / "again.png").string());
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(e2e::SceneryShown(png / "again.png"), "Desert");
    EXPECT_EQ(PrefsStore::Open(dir)->GetInt("SELECTED_VISUAL_VARIANT", -1), 1);
}

}  // namespace
