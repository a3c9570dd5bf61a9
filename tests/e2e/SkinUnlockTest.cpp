// Skins through the program: the bot's wins fill the unlock popup until the first locked look
// is earned (reported once, stored unlocked and selected, the win counter back at zero while
// the popup is still up, so a game stopped there hands out nothing more on its next win), and
// saves edited by hand start the game without stopping it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <vector>

#include "engine/store/Prefs.h"
#include "tests/e2e/Captures.h"
#include "tests/e2e/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;

// The first look the wins unlock, after two of them.
constexpr const char* kFirstReward = "PassengerAstronaut";
// The next, two wins later.
constexpr const char* kSecondReward = "RocketCandy";

class SkinUnlockTest : public ::testing::Test {
protected:
    fs::path FreshDir() { return _dirs.Make(); }
    static e2e::RunResult Bot(const fs::path& dir, const std::string& more) {
        return e2e::Exec("--headless --autoplay --skill 1 --seed 1 --data-dir " + dir.string() + " " + more);
    }

private:
    e2e::TempDirs _dirs{"liftload-skins-"};
};

struct UnlockLine {
    std::string percent;
    double at = 0;
};

std::vector<UnlockLine> UnlockLines(const std::string& out) {
    std::vector<UnlockLine> lines;
    const std::regex unlock(R"(unlock (\d+%) (\d+\.\d\d))");
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, unlock)) lines.push_back({m[1], std::stod(m[2])});
    }
    return lines;
}

std::vector<std::string> UnlockReports(const fs::path& dir) {
    std::vector<std::string> reports;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
        if (line.find("skin_unlock") != std::string::npos) reports.push_back(line);
    return reports;
}

TEST_F(SkinUnlockTest, TwoWinsFillThePopupAndTheSecondUnlocksTheFirstLookBeforeThePopupCloses) {
    const fs::path whole = FreshDir();
    const e2e::RunResult played = Bot(whole, "--levels 2");
    ASSERT_EQ(played.code, 0) << played.err;
    const std::vector<UnlockLine> shown = UnlockLines(played.out);
    ASSERT_EQ(shown.size(), 2u) << played.out;
    EXPECT_EQ(shown[0].percent, "50%");
    EXPECT_EQ(shown[1].percent, "100%");

    // The same game stopped half a second into the second popup: closing the program runs no
    // close action, so whatever is stored was stored by the unlock itself.
    const fs::path cut = FreshDir();
    std::ostringstream seconds;
    seconds << shown[1].at + 0.5;
    const e2e::RunResult stopped = Bot(cut, "--levels 3 --seconds " + seconds.str());
    ASSERT_EQ(stopped.code, 0) << stopped.err;
    ASSERT_EQ(UnlockLines(stopped.out).size(), 2u) << stopped.out;

    for (const fs::path& dir : {cut, whole}) {
        SCOPED_TRACE(dir == cut ? "stopped while the popup was up" : "after the popup closed");
        const std::vector<std::string> reports = UnlockReports(dir);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(std::string("\"content_id\":\"") + kFirstReward + "\""), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find("\"unlockCondition\":\"milestone\""), std::string::npos) << reports[0];
        auto prefs = PrefsStore::Open(dir);
        EXPECT_EQ(prefs->GetString(std::string(kFirstReward) + "_locked"), "False");
        EXPECT_EQ(prefs->GetString("Selected_PlayerSkin_ID"), kFirstReward);
        EXPECT_EQ(prefs->GetString("WinCountSinceLastUnlock"), "0");
    }

    // The game stopped inside the popup goes on from the reset count: its next win counts one
    // towards the next look and hands out nothing.
    const e2e::RunResult next = Bot(cut, "--levels 1");
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(UnlockLines(next.out).size(), 1u) << next.out;
    {
        auto prefs = PrefsStore::Open(cut);
        EXPECT_EQ(prefs->GetString("WinCountSinceLastUnlock"), "1");
        EXPECT_NE(prefs->GetString(std::string(kSecondReward) + "_locked", "True"), "False");
        EXPECT_EQ(prefs->GetString("Selected_RocketSkin_ID"), "RocketClassic");
    }
    EXPECT_EQ(UnlockReports(cut).size(), 1u);
}

// Saves the game never writes: selections naming no look, store item, theme or scenery variant,
// variant indexes past the end or below -1, lock texts that are neither "True" nor "False", every
// look of both kinds locked with no selection left, every theme locked with its steps done. Each
// starts and plays a won level through its unlock popup (the store's keys with the bot buying in the
// store) with a scenery under the pad (the meadow of a first win, or the island a finished round of
// themes leaves shown); a bad lock text is read as the start lock and named.
TEST_F(SkinUnlockTest, HandEditedSavesStartAndPlay) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> set;
        std::vector<std::pair<std::string, int>> setInt;
        bool dropSelections;
        const char* scenery;
        const char* more = "";  // the bot's store mode reads the store's keys too
        const char* padAt = "1.5";  // when the pad shows (a visit to the store comes first)
    };
    const Case cases[] = {
        {"missing looks", {{"Selected_PlayerSkin_ID", "NoSuchOutfit"}, {"Selected_RocketSkin_ID", "NoSuchPaint"}}, {}, false, "Meadow"},
        {"missing items, theme and variant",
         {{"SelectedPlayerID_Player", "NoSuchItem"}, {"SelectedPlayerID_Rocket", "NoSuchItem"}, {"SelectedPlayerID_Theme", "NoSuchTheme"}},
         {{"SELECTED_VISUAL_VARIANT", 99}},
         false,
         "Meadow"},
        {"variant below -1", {}, {{"SELECTED_VISUAL_VARIANT", -7}}, false, "Meadow"},
        {"bad lock texts",
         {{"PassengerCasual_locked", "yes"}, {"RocketClassic_locked", ""}, {"PassengerAstronaut_locked", "maybe"},
          {"Player_locked_ThemeMeadow", "maybe"}, {"Player_locked_ThemeDesert", "sure"}},
         {},
         false,
         "Meadow"},
        {"all looks locked", {{"PassengerCasual_locked", "True"}, {"RocketClassic_locked", "True"}}, {}, true, "Meadow"},
        {"all themes locked and done",
         {{"Player_locked_ThemeMeadow", "True"}, {"Player_locked_ThemeDesert", "True"}, {"Player_locked_ThemeSnow", "True"},
          {"Player_locked_ThemeIsland", "True"}},
         {{"PROGRESS_SELECTED_Player_state_ThemeMeadow", 3}, {"PROGRESS_SELECTED_Player_state_ThemeDesert", 3},
          {"PROGRESS_SELECTED_Player_state_ThemeSnow", 3}, {"PROGRESS_SELECTED_Player_state_ThemeIsland", 3}},
         false,
         "Island"},
        {"store keys",
         {{"SelectedPlayerID_Rocket", "NoSuchItem"}, {"Rocket_locked_RocketCandy", "perhaps"}, {"CoInS_Counter", "250"}},
         {},
         false,
         "Meadow",
         "--store buy",
         "3.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = FreshDir();
        ASSERT_EQ(Bot(dir, "--levels 1").code, 0);  // a save as the game leaves it
        {
            auto prefs = PrefsStore::Open(dir);
            for (const auto& [key, value] : c.set) prefs->SetString(key, value);
            for (const auto& [key, value] : c.setInt) prefs->SetInt(key, value);
            if (c.dropSelections)
                for (const char* key : {"Selected_PlayerSkin_ID", "Selected_RocketSkin_ID"}) prefs->DeleteKey(key);
        }
        const fs::path png = dir / "pad.png";
        const e2e::RunResult r = Bot(dir, std::string("--levels 1 --capture ") + c.padAt + ":" + png.string() + " " + c.more);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(UnlockLines(r.out).size(), 1u) << r.out;
        EXPECT_EQ(e2e::SceneryShown(png), c.scenery);
        for (const auto& [key, value] : c.set) {
            if (key.find("_locked") == std::string::npos || value == "True" || value == "False") continue;
            EXPECT_NE(r.err.find("saved value of \"" + key + "\" is not True or False"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
