// The autoplay bot through the program, headless on fresh data directories: it plays only by
// pointer input, so these runs walk the same path a player does, from the terms to verdicts.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/CommandLine.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

struct BotRun {
    int code = -1;
    std::vector<std::string> verdicts;  // the `level ...` lines
    std::string state;                  // the `state ...` line
    std::string err;
    fs::path dataDir;
};

class AutoplayTest : public ::testing::Test {
protected:
    fs::path FreshDir() { return _dirs.Make(); }

    BotRun Play(const std::string& args) {
        BotRun r;
        r.dataDir = FreshDir();
        const fs::path out = r.dataDir / "stdout.txt", err = r.dataDir / "stderr.txt";
        const std::string cmd = e2e::ProgramCommand() + " --headless --data-dir " + r.dataDir.string() + " " + args +
                                " >" + out.string() + " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("level ", 0) == 0) r.verdicts.push_back(line);
            if (line.rfind("state ", 0) == 0) r.state = line;
        }
        std::ifstream e(err);
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }

private:
    e2e::TempDirs _dirs{"liftload-autoplay-"};
};

struct Verdict {
    int level = 0;
    std::string result;
    double seconds = 0;
    std::string cause;  // a loss's: fuel, belts or fell
    double fuelLeft = -1;  // a win's: in the tank at the end, 0 to 1
};

Verdict ParseVerdict(const std::string& line) {
    Verdict v;
    std::istringstream in(line);
    std::string word;
    in >> word >> v.level >> v.result >> v.seconds;
    EXPECT_EQ(word, "level") << line;
    EXPECT_TRUE(v.result == "win" || v.result == "lose") << line;
    EXPECT_FALSE(in.fail()) << line;
    if (v.result == "lose") {
        in >> v.cause;
        EXPECT_TRUE(v.cause == "fuel" || v.cause == "belts" || v.cause == "fell") << "a loss names its cause: " << line;
    } else {
        in >> v.fuelLeft;
        EXPECT_FALSE(in.fail()) << "a win tells the fuel left: " << line;
        EXPECT_TRUE(v.fuelLeft > 0 && v.fuelLeft <= 1) << "a won level ends with fuel in the tank: " << line;
    }
    std::string extra;
    EXPECT_FALSE(in >> extra) << "trailing words in: " << line;
    return v;
}

// One saved value as text, or empty when the key is absent.
std::string PrefValue(const fs::path& dataDir, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2((dataDir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open prefs in " << dataDir << ": " << (db ? sqlite3_errmsg(db) : "?");
        sqlite3_close(db);
        return value;
    }
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT value FROM prefs WHERE key = ?1";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else {
        ADD_FAILURE() << "prefs query failed: " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

TEST_F(AutoplayTest, ASkilledBotWinsMostLevelsAndAdvancesTheCounters) {
    const BotRun r = Play("--autoplay --levels 3 --skill 0.9 --seed 1");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.verdicts.size(), 3u) << r.err;
    int wins = 0, expectedLevel = 1;
    for (const std::string& line : r.verdicts) {
        const Verdict v = ParseVerdict(line);
        // The player's level number moves on by one per win and stays for a replay.
        EXPECT_EQ(v.level, expectedLevel) << line;
        EXPECT_GT(v.seconds, 0.0) << line;
        if (v.result == "win") {
            ++wins;
            ++expectedLevel;
        }
    }
    EXPECT_GE(wins, 2);
    // The terms were accepted by a press on their button, and each win was counted once the
    // bot closed its popup.
    EXPECT_EQ(PrefValue(r.dataDir, "LicenseAccept"), "1");
    EXPECT_EQ(PrefValue(r.dataDir, "LevelsPassed_Counter"), std::to_string(wins));
    EXPECT_EQ(PrefValue(r.dataDir, "LEVELNUM"), std::to_string(1 + wins));
}

TEST_F(AutoplayTest, WithoutSkillTheTankRunsDryAndTheLevelIsReplayed) {
    const BotRun r = Play("--autoplay --levels 2 --skill 0 --seed 3");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.verdicts.size(), 2u) << r.err;
    const Verdict first = ParseVerdict(r.verdicts[0]), second = ParseVerdict(r.verdicts[1]);
    EXPECT_EQ(first.result, "lose");
    EXPECT_EQ(second.result, "lose");
    EXPECT_EQ(first.cause, "fuel");
    EXPECT_EQ(second.level, first.level) << "a lost level is played again";
    // Never tapping, every attempt burns the same tank for the same time.
    EXPECT_DOUBLE_EQ(second.seconds, first.seconds);
    EXPECT_EQ(PrefValue(r.dataDir, "LevelsPassed_Counter"), "");
    // Two attempts lost and the bot's "try again" on the last one started a third.
    EXPECT_EQ(PrefValue(r.dataDir, "ATTEMPT_COUNT_0"), "3");
}

TEST_F(AutoplayTest, TheSameCommandGivesTheSameGameAndAnotherSeedStillPlays) {
    const std::string args = "--autoplay --levels 2 --skill 0.6 --state-hash --seed ";
    const BotRun a = Play(args + "7"), b = Play(args + "7");
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    ASSERT_FALSE(a.state.empty());
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.verdicts, b.verdicts);
    EXPECT_EQ(a.verdicts.size(), 2u);
    // Other seeds are other games, each played to its verdicts.
    for (const char* seed : {"8", "11"}) {
        const BotRun other = Play(args + seed);
        ASSERT_EQ(other.code, 0) << "seed " << seed << ": " << other.err;
        ASSERT_EQ(other.verdicts.size(), 2u) << "seed " << seed << ": " << other.err;
        for (const std::string& line : other.verdicts) EXPECT_GT(ParseVerdict(line).seconds, 0.0) << line;
        ASSERT_FALSE(other.state.empty()) << "seed " << seed;
        EXPECT_NE(other.state, a.state) << "seed " << seed << " played the same game as seed 7";
    }
}

TEST_F(AutoplayTest, UntilAWinTheFirstWinIsTheLastVerdict) {
    const BotRun won = Play("--autoplay --levels 5 --until-win --skill 1 --seed 4");
    ASSERT_EQ(won.code, 0) << won.err;
    ASSERT_EQ(won.verdicts.size(), 1u) << won.err;
    EXPECT_EQ(ParseVerdict(won.verdicts[0]).result, "win");
    // The win is counted; the run stopped at its verdict, before the popup paid the reward and
    // moved the level number on.
    EXPECT_EQ(PrefValue(won.dataDir, "LevelsPassed_Counter"), "1");
    EXPECT_EQ(PrefValue(won.dataDir, "LEVELNUM"), "");
    // Without a win the run still ends after --levels verdicts.
    const BotRun lost = Play("--autoplay --levels 2 --until-win --skill 0 --seed 4");
    ASSERT_EQ(lost.code, 0) << lost.err;
    ASSERT_EQ(lost.verdicts.size(), 2u) << lost.err;
    for (const std::string& line : lost.verdicts) EXPECT_EQ(ParseVerdict(line).result, "lose") << line;
}

TEST(AutoplayOptionsTest, BadValuesAreOneClearLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    } cases[] = {
        {{"--autoplay"}, ""},
        {{"--autoplay", "--levels", "6", "--skill", "0"}, ""},
        {{"--autoplay", "--skill", "1"}, ""},
        {{"--autoplay", "--levels", "0"}, "--levels: expected a whole number of levels from 1 to 1000000, got '0'"},
        {{"--autoplay", "--levels", "2.5"}, "--levels: expected a whole number of levels from 1 to 1000000, got '2.5'"},
        {{"--autoplay", "--levels"}, "--levels: expected a whole number of levels"},
        {{"--autoplay", "--skill", "1.01"}, "--skill: expected a number from 0 to 1, got '1.01'"},
        {{"--autoplay", "--skill", "-0.1"}, "--skill: expected a number from 0 to 1, got '-0.1'"},
        {{"--autoplay", "--skill", "nan"}, "--skill: expected a number from 0 to 1, got 'nan'"},
        {{"--levels", "3"}, "--levels: only with --autoplay"},
        {{"--skill", "0.5"}, "--skill: only with --autoplay"},
        {{"--autoplay", "--drags", "none"}, ""},
        {{"--autoplay", "--drags", "random"}, ""},
        {{"--autoplay", "--drags", "0"}, "--drags: expected place, none or random, got '0'"},
        {{"--drags", "none"}, "--drags: only with --autoplay"},
        {{"--autoplay", "--until-win"}, ""},
        {{"--until-win"}, "--until-win: only with --autoplay"},
        {{"--autoplay", "--store", "buy"}, ""},
        {{"--autoplay", "--store", "sell"}, "--store: expected off or buy, got 'sell'"},
        {{"--store", "buy"}, "--store: only with --autoplay"},
    };
    for (const Case& c : cases) {
        const app::ParseResult r = app::ParseCommandLine(c.args);
        EXPECT_EQ(r.error, c.error) << c.args.back();
    }
    const app::ParseResult r = app::ParseCommandLine({"--autoplay", "--levels", "4", "--skill", "0.25"});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.autoplayLevels, 4);
    EXPECT_DOUBLE_EQ(r.options.autoplaySkill, 0.25);
}

TEST(AutoplayOptionsTest, TheProgramRefusesABadSkillWithExitTwo) {
    const std::string cmd = e2e::ProgramCommand() + " --headless --autoplay --skill 2 >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace

// The levels carry cargo: the bot drags it into place, the belts hold it, penalty zones take
// belts off and shake it. A fair player wins most of the first ten levels, and the run is the
// same game twice over.
TEST_F(AutoplayTest, TheCargoLevelsAreMostlyWonTheSameWayTwice) {
    const std::string args = "--autoplay --levels 10 --skill 0.8 --seed 3 --state-hash";
    const BotRun a = Play(args), b = Play(args);
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    ASSERT_EQ(a.verdicts.size(), 10u) << a.err;
    int wins = 0;
    for (const std::string& line : a.verdicts) wins += ParseVerdict(line).result == "win" ? 1 : 0;
    EXPECT_GE(wins, 6);
    EXPECT_EQ(a.verdicts, b.verdicts);
    ASSERT_FALSE(a.state.empty());
    EXPECT_EQ(a.state, b.state);
}

// A finger that taps only the best zone must never lose to the physics, whether the cargo was
// tidied into place or launched where the level put it: over both tutorials and all thirty main
// levels, with their obstacles and soft parts.
TEST_F(AutoplayTest, APerfectFingerLosesNoLevelToThePhysics) {
    for (const char* drags : {"place", "none"}) {
        SCOPED_TRACE(drags);
        const BotRun r = Play(std::string("--autoplay --levels 32 --skill 1 --seed 4 --drags ") + drags);
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(r.verdicts.size(), 32u) << r.err;
        for (const std::string& line : r.verdicts) EXPECT_EQ(ParseVerdict(line).result, "win") << line;
    }
}
