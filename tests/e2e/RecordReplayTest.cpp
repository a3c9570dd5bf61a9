// A game played in a real window is recorded (--record) and replayed headless (--input): the
// window runs under a virtual X server and xdotool plays it as a player at a keyboard and mouse
// would, then the recording, the same seed and a copy of the data directory the window started
// from play the same game with no window: the same verdicts (the analytics' level events, which
// the game writes for a player's game too) and the same state hash. Skips, saying why, where no
// X server can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/store/Prefs.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

int CountLines(const std::string& text, const std::string& word) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(word) != std::string::npos) ++n;
    return n;
}

TEST(RecordReplay, AWindowedGameRecordedReplaysHeadlessToTheSameVerdictsAndHash) {
#if defined(__SANITIZE_ADDRESS__)
    // As for the window key test: the sanitizer build's window is too slow for the script's
    // real-time pauses to land where they are meant to.
    GTEST_SKIP() << "a real-time window is not timed for the sanitizer build";
#endif
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is missing (scripts/setup installs them)";
    e2e::TempDirs dirs("liftload-record-");
    const fs::path dir = dirs.Make();
    const fs::path data = dir / "data", copy = dir / "replay-data", recording = dir / "run.txt";
    // A player past the tutorial levels (their prompts wait for a touch); the replay starts from
    // a copy of what the window started from.
    engine::PrefsStore::Open(data)->SetInt("LevelNumberT", 2);
    fs::copy(data, copy, fs::copy_options::recursive);
    // Return accepts the terms, presses PLAY and LAUNCH; clicks tap the minigame, a second
    // apart, wherever its arrow is; Return closes the verdict's popup. The window ends itself
    // after 40 s of game time and prints its hash. `pass` waits for the game's time, which an
    // emulated window spends far more slowly than the clock on the wall.
    using e2e::Limit;
    using e2e::Pass;
    std::ofstream(dir / "drive.sh") << e2e::WindowScriptStart("$OUT/run.txt", "--seconds 40 --seed 5 --state-hash --record \"$OUT/run.txt\""
                                                                               " --data-dir \"$OUT/data\"")
                                    << "echo found >\"$OUT/window\"\n"
                                       "tap() { xdotool mousemove --window \"$W\" \"$1\" \"$2\" click 1; }\n"
                                    << Pass(3) << "; key Return; " << Pass(3) << "; key Return; " << Pass(2) << "; key Return\n"
                                    << Pass(2) << "; for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do tap 270 755; " << Pass(1)
                                    << "; done\n"
                                    << Pass(4) << "; key Return\n"
                                       "wait $PID; exit 0\n";
    fs::permissions(dir / "drive.sh", fs::perms::owner_all, fs::perm_options::add);
    const std::string cmd = "timeout " + Limit(150) + " xvfb-run -a -s '-screen 0 1080x1920x24' " + (dir / "drive.sh").string() + " " +
                            dir.string() + " >" + (dir / "xvfb.log").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    if (!fs::exists(dir / "window"))
        GTEST_SKIP() << "no window could be made under a virtual X server (status " << status << "): " << ReadAll(dir / "xvfb.log");

    const std::string windowOut = ReadAll(dir / "out");
    ASSERT_EQ(windowOut.rfind("state ", 0), 0u) << "the window did not end by itself: " << windowOut << ReadAll(dir / "err");
    const std::string script = ReadAll(recording);
    // A frame stands for a third of a second at most, so 40 s are 120 frames or more.
    ASSERT_GE(CountLines(script, " frame "), 120) << "every frame is a line";
    ASSERT_GE(CountLines(script, " key Return"), 3) << script.substr(0, 2000);
    ASSERT_GE(CountLines(script, " down "), 3);
    const std::string windowAnalytics = ReadAll(data / "analytics.jsonl");
    ASSERT_GE(CountLines(windowAnalytics, "\"level_finished\""), 1) << "no verdict in the windowed game:\n" << windowAnalytics;

    // The replay: no window, the recording's frames, the same seed, the starting data.
    const fs::path replayData = dirs.Make();
    fs::remove_all(replayData);
    fs::copy(copy, replayData, fs::copy_options::recursive);
    const e2e::RunResult replay = e2e::Exec("--headless --seed 5 --state-hash --input " + recording.string() + " --data-dir " +
                                            replayData.string());
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.out, windowOut) << "the replay's hash differs from the window's";
    EXPECT_EQ(ReadAll(replayData / "analytics.jsonl"), windowAnalytics) << "the replay's verdicts differ";

    // The frame lines are what make it the same game: the events alone, on whole sixtieths of
    // a second, land on other frames of another flight.
    std::string eventsOnly;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" frame ") == std::string::npos) eventsOnly += line + "\n";
    std::ofstream(dir / "events.txt") << eventsOnly;
    const fs::path plainData = dirs.Make();
    fs::remove_all(plainData);
    fs::copy(copy, plainData, fs::copy_options::recursive);
    const e2e::RunResult plain = e2e::Exec("--headless --seconds 40 --seed 5 --state-hash --input " +
                                           (dir / "events.txt").string() + " --data-dir " + plainData.string());
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_NE(plain.out, windowOut);
}

}  // namespace
