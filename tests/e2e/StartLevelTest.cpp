// `--level N` through the program: the bot's first verdict is for level N, and the level the
// game chose is the one a player reaching N plays (the tutorial ones first, then the main list,
// round to its first level again past its end).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/CommandLine.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

std::string PrefValue(const fs::path& dataDir, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2((dataDir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

struct LevelCounts {
    int tutorials = 0, mains = 0;
};
LevelCounts ShippedLevels() {
    std::ifstream in(fs::path(LIFTLOAD_SOURCE_DIR) / "assets/Configs/LevelsConfig.json");
    const nlohmann::json config = nlohmann::json::parse(in);
    return {static_cast<int>(config.at("tutorial").size()), static_cast<int>(config.at("main").size())};
}

TEST(StartLevelTest, TheBotsFirstVerdictIsForTheLevelAskedAndThePlayersLevelIsPlayed) {
    const LevelCounts levels = ShippedLevels();
    ASSERT_EQ(levels.tutorials, 2) << "LEVELNUM 1 and 2 are the tutorial levels";
    ASSERT_GE(levels.mains, 3);
    struct Case {
        int level;
        int tutorial;  // the tutorial level played (0-based), or -1 for a main one
        int main;      // the main level played (0-based)
    };
    const Case cases[] = {
        {1, 0, -1},
        {2, 1, -1},
        {3, -1, 0},
        {7, -1, 4},
        {2 + levels.mains, -1, levels.mains - 1},
        // Past the last main level the game goes round again from the first.
        {2 + levels.mains + 3, -1, 2},
    };
    e2e::TempDirs dirs("liftload-level-");
    std::vector<std::pair<Case, fs::path>> runs;
    std::vector<e2e::Running> running;
    for (const Case& c : cases) {
        const fs::path data = dirs.Make();
        runs.push_back({c, data});
        running.push_back(e2e::Start("--headless --autoplay --levels 1 --skill 1 --seed 2 --level " + std::to_string(c.level) +
                                     " --data-dir " + data.string()));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& [c, data] = runs[i];
        const e2e::RunResult r = e2e::Finish(running[i]);
        SCOPED_TRACE("--level " + std::to_string(c.level));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.rfind("level " + std::to_string(c.level) + " win ", 0), 0u) << r.out;
        // The win moved the counters on from the level played, as it does for a player.
        EXPECT_EQ(PrefValue(data, "LEVELNUM"), std::to_string(c.level + 1));
        if (c.tutorial >= 0) {
            EXPECT_EQ(PrefValue(data, "LevelNumberT"), std::to_string(c.tutorial + 1));
        } else {
            EXPECT_EQ(PrefValue(data, "LevelNumberT"), std::to_string(levels.tutorials));
            EXPECT_EQ(PrefValue(data, "ATTEMPT_COUNT_" + std::to_string(c.main)), "1");
            EXPECT_EQ(PrefValue(data, "LevelNumberG"), std::to_string((c.main + 1) % levels.mains));
        }
    }
}

TEST(StartLevelTest, ABadLevelIsOneClearLine) {
    for (const char* bad : {"0", "-2", "1.5", "seven", "1000001"}) {
        const app::ParseResult r = app::ParseCommandLine({"--level", bad});
        EXPECT_EQ(r.error, std::string("--level: expected a level number from 1 to 1000000, got '") + bad + "'");
    }
    EXPECT_EQ(app::ParseCommandLine({"--level"}).error, "--level: expected a level number");
    const app::ParseResult ok = app::ParseCommandLine({"--level", "30"});
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.options.startLevel, 30);
    const e2e::RunResult r = e2e::Exec("--headless --level 0");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "liftload: --level: expected a level number from 1 to 1000000, got '0'\n");
}

}  // namespace
