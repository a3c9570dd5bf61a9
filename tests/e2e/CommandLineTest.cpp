// The program as a player or a script meets it: options, exit codes, files in the data dir.
#include <gtest/gtest.h>

#include "tests/e2e/ProgramRun.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {
using e2e::Exec;
using e2e::RunResult;
// Only a path is returned and nothing is created on disk, so each test decides what stands there:
// a folder, a plain file, or nothing until the program runs. The generator is static, seeded once
// per process, so two calls in one test give different names.
fs::path FreshDir() {
    static std::mt19937_64 rng(std::random_device{}());
    return fs::temp_directory_path() / ("liftload-e2e-" + std::to_string(rng()));
}
}  // namespace

TEST(CommandLineTest, VersionAndHelp) {
    RunResult v = Exec("--version");
    EXPECT_EQ(v.code, 0);
    // regex_match must cover the whole output, so a second line or a missing final newline fails
    // as well.
    EXPECT_TRUE(std::regex_match(v.out, std::regex("liftload [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << v.out;
    RunResult h = Exec("--help");
    EXPECT_EQ(h.code, 0);
    for (const char* opt : {"--data-dir", "--headless", "--frames", "--seconds", "--seed", "--state-hash"})
        EXPECT_NE(h.out.find(opt), std::string::npos) << opt;
}

TEST(CommandLineTest, BadOptionsAreOneClearLineAndExitTwo) {
    struct Case {
        const char* args;
        const char* names;
    };
    // The values fail in different ways: absent, negative, fractional, not a number. The last case
    // is well formed but names a file in a folder that does not exist, and it must end with the
    // same exit code 2.
    for (Case c : {Case{"--bogus", "--bogus"}, Case{"--frames", "--frames"}, Case{"--frames -3", "--frames"},
                   Case{"--frames 1.5", "--frames"}, Case{"--seconds abc", "--seconds"}, Case{"--seed -1", "--seed"},
                   Case{"--headless --data-dir", "--data-dir"}, Case{"--headless --record", "--record"},
                   Case{"--headless --frames 1 --record /nonexistent-folder/run.txt", "--record"}}) {
        RunResult r = Exec(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(CommandLineTest, HeadlessRunWritesTheChannelsAndRepeatsItsHash) {
    // Each run gets its own data directory, so the second cannot start from anything the first one
    // saved; equal hashes then come from the seed and frame count alone.
    fs::path a = FreshDir(), b = FreshDir();
    RunResult ra = Exec("--headless --frames 120 --seed 5 --state-hash --data-dir " + a.string());
    RunResult rb = Exec("--headless --frames 120 --seed 5 --state-hash --data-dir " + b.string());
    ASSERT_EQ(ra.code, 0) << ra.err;
    ASSERT_EQ(rb.code, 0) << rb.err;
    // Sixteen hex digits, a 64-bit value with its leading zeros kept.
    EXPECT_TRUE(std::regex_match(ra.out, std::regex("state [0-9a-f]{16}\n"))) << ra.out;
    EXPECT_EQ(ra.out, rb.out);
    std::ifstream channels(a / "notification_channels.json");
    std::string text((std::istreambuf_iterator<char>(channels)), {});
    EXPECT_NE(text.find("game_default_channel_id"), std::string::npos);
    EXPECT_NE(text.find("game_important_channel_id"), std::string::npos);
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(CommandLineTest, AGarbagePrefsFileIsMovedAsideNotLost) {
    fs::path d = FreshDir();
    fs::create_directories(d);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(d / "prefs.sqlite") << "this is not a database, it is a player's file";
    RunResult r = Exec("--headless --frames 2 --data-dir " + d.string());
    EXPECT_EQ(r.code, 0) << r.err;
    int aside = 0;
    for (auto& e : fs::directory_iterator(d)) {
        std::string name = e.path().filename().string();
        // rfind with position 0 tests for a prefix; a plain prefs.sqlite does not match it.
        if (name.rfind("prefs.sqlite.bad-", 0) == 0) {
            ++aside;
            std::ifstream in(e.path());
            std::string kept((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(kept, "this is not a database, it is a player's file");
            EXPECT_NE(r.err.find(e.path().string()), std::string::npos) << r.err;
        }
    }
    // Without this count the loop would pass when no file had been set aside.
    EXPECT_EQ(aside, 1);
    EXPECT_NE(r.err.find((d / "prefs.sqlite").string()), std::string::npos) << r.err;
    fs::remove_all(d);
}

TEST(CommandLineTest, AnUnusableDataDirectoryIsAnError) {
    // The path becomes a regular file, so no folder can be made beneath it, whatever the user's
    // permissions.
    fs::path file = FreshDir();
    std::ofstream(file) << "a file where a folder should be";
    RunResult r = Exec("--headless --frames 2 --data-dir " + (file / "sub").string());
    // A failure while running gives 1, unlike the 2 of a malformed command line.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
    fs::remove(file);
}
