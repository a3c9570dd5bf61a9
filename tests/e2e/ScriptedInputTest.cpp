// Scripted input: what a script line may say (a table of good and bad lines), and when its
// events reach the pointer state; a bad script stops the program before it starts.
#include <gtest/gtest.h>

#include "tests/e2e/ProgramRun.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Core.h"
#include "engine/input/ScriptedInput.h"
#include "engine/store/Prefs.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
using e2e::Exec;
using e2e::RunResult;

struct GoodLine {
    const char* text;
    double time;
    InputEvent::Kind kind;
    Vector2 position;
    const char* key;
};

TEST(ScriptedInputParse, GoodLines) {
    for (const GoodLine& c : {
             GoodLine{"0 down 0 0", 0, InputEvent::Kind::PointerDown, {0, 0}, ""},
             GoodLine{"1.25 move 1080 1920", 1.25, InputEvent::Kind::PointerMove, {1080, 1920}, ""},
             GoodLine{"  2\tup  540.5   12  ", 2, InputEvent::Kind::PointerUp, {540.5f, 12}, ""},
             GoodLine{"3 key Escape", 3, InputEvent::Kind::Key, {0, 0}, "Escape"},
             GoodLine{"3 key Left Shift\r", 3, InputEvent::Kind::Key, {0, 0}, "Left Shift"},
             GoodLine{"1e-1 down 10 10", 0.1, InputEvent::Kind::PointerDown, {10, 10}, ""},
         }) {
        InputScript s = ParseInputScript(c.text, "taps.txt");
        ASSERT_TRUE(s.ok()) << c.text << ": " << s.error;
        ASSERT_EQ(s.events.size(), 1u) << c.text;
        const ScriptedEvent& e = s.events[0];
        EXPECT_DOUBLE_EQ(e.time, c.time) << c.text;
        EXPECT_EQ(e.kind, c.kind) << c.text;
        EXPECT_EQ(e.position, c.position) << c.text;
        EXPECT_EQ(e.key, c.key) << c.text;
    }
    // Comments and blank lines are skipped; line numbers still count them.
    InputScript s = ParseInputScript("# a tap\n\n   # indented comment\n0.5 down 1 2\n\n0.6 up 1 2\n", "taps.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].line, 4);
    EXPECT_EQ(s.events[1].line, 6);
    EXPECT_TRUE(ParseInputScript("", "empty.txt").ok());
}

struct BadLine {
    const char* text;
    const char* error;  // the whole message
};

TEST(ScriptedInputParse, BadLinesNameTheFileTheLineAndWhatWasExpected) {
    for (const BadLine& c : {
             BadLine{"tap 1 2", "taps.txt:2: expected a time in game seconds (a number, 0 or more) at the start of the line, got 'tap'"},
             BadLine{"-1 down 1 2", "taps.txt:2: expected a time in game seconds (a number, 0 or more) at the start of the line, got '-1'"},
             BadLine{"nan down 1 2", "taps.txt:2: expected a time in game seconds (a number, 0 or more) at the start of the line, got 'nan'"},
             BadLine{"1", "taps.txt:2: expected down, move, up, key, frame or screen after the time"},
             BadLine{"1 tap 1 2", "taps.txt:2: expected down, move, up, key, frame or screen after the time, got 'tap'"},
             BadLine{"1 Down 1 2", "taps.txt:2: expected down, move, up, key, frame or screen after the time, got 'Down'"},
             BadLine{"1 down 5", "taps.txt:2: expected x and y in design pixels after 'down'"},
             BadLine{"1 move x 5", "taps.txt:2: expected x from 0 to 1080 (design pixels), got 'x'"},
             BadLine{"1 move 1081 5", "taps.txt:2: expected x from 0 to 1080 (design pixels), got '1081'"},
             BadLine{"1 up 5 -3", "taps.txt:2: expected y from 0 to 1920 (design pixels, 0 at the bottom), got '-3'"},
             BadLine{"1 up 5 6 7", "taps.txt:2: expected the line to end after 'up x y', got '7'"},
             BadLine{"1 key", "taps.txt:2: expected a key name after 'key' (for example Escape)"},
         }) {
        InputScript s = ParseInputScript(std::string("0 down 1 1\n") + c.text + "\n3 up 1 1\n", "taps.txt");
        EXPECT_EQ(s.error, c.error) << c.text;
        EXPECT_TRUE(s.events.empty()) << c.text;
    }
}

TEST(ScriptedInputParse, FrameAndScreenLinesOfARecording) {
    InputScript good = ParseInputScript(
        "0 screen 540 960\n0.02 frame 0.02\n0.02 down 5 5\n0.05 frame 0.03\n  0.55\tframe 0.5 \n0.55 screen 1080 1920\n",
        "run.txt");
    ASSERT_TRUE(good.ok()) << good.error;
    EXPECT_EQ(good.frames, (std::vector<double>{0.02, 0.03, 0.5}));
    ASSERT_EQ(good.events.size(), 1u) << "frame and screen lines are not events";
    ASSERT_EQ(good.screens.size(), 2u);
    EXPECT_EQ(good.screens[0].width, 540);
    EXPECT_EQ(good.screens[0].height, 960);
    EXPECT_DOUBLE_EQ(good.screens[1].time, 0.55);
    EXPECT_EQ(good.screens[1].width, 1080);
    for (const BadLine& c : {
             BadLine{"1 frame", "run.txt:2: expected the frame's real time in seconds (a number above 0) after 'frame', got ''"},
             BadLine{"1 frame 0", "run.txt:2: expected the frame's real time in seconds (a number above 0) after 'frame', got '0'"},
             BadLine{"1 frame -0.1", "run.txt:2: expected the frame's real time in seconds (a number above 0) after 'frame', got '-0.1'"},
             BadLine{"1 frame inf", "run.txt:2: expected the frame's real time in seconds (a number above 0) after 'frame', got 'inf'"},
             BadLine{"1 frame 1/60", "run.txt:2: expected the frame's real time in seconds (a number above 0) after 'frame', got '1/60'"},
             BadLine{"1 frame 0.1 0.2", "run.txt:2: expected the line to end after 'frame SECONDS', got '0.2'"},
             BadLine{"1 Frame 0.1", "run.txt:2: expected down, move, up, key, frame or screen after the time, got 'Frame'"},
             BadLine{"1 screen 540", "run.txt:2: expected the screen's width and height in pixels (whole numbers from 1 to 16384) after 'screen', got '540 '"},
             BadLine{"1 screen 540.5 960", "run.txt:2: expected the screen's width and height in pixels (whole numbers from 1 to 16384) after 'screen', got '540.5 960'"},
             BadLine{"1 screen 0 960", "run.txt:2: expected the screen's width and height in pixels (whole numbers from 1 to 16384) after 'screen', got '0 960'"},
             BadLine{"1 screen 540 960 2", "run.txt:2: expected the line to end after 'screen WIDTH HEIGHT', got '2'"},
             // The frame before it ended at 0.5: a frame line out of order, or the same frame twice.
             BadLine{"0.25 frame 0.1", "run.txt:2: expected a frame line's time to be after the frame before it (0.5): frame lines are a recording's frames in order"},
             BadLine{"0.5 frame 0.1", "run.txt:2: expected a frame line's time to be after the frame before it (0.5): frame lines are a recording's frames in order"},
         }) {
        InputScript s = ParseInputScript(std::string("0.5 frame 0.5\n") + c.text + "\n3 up 1 1\n", "run.txt");
        EXPECT_EQ(s.error, c.error) << c.text;
        EXPECT_TRUE(s.events.empty()) << c.text;
        EXPECT_TRUE(s.frames.empty()) << c.text;
        EXPECT_TRUE(s.screens.empty()) << c.text;
    }
}

// Records the pointer as behaviours see it, frame by frame.
struct PointerLog : Behaviour {
    struct Row {
        int64_t frame;
        bool down, held, up;
        Vector2 position;
        bool escape;
    };
    std::vector<Row> rows;
    void OnFrame() override {
        rows.push_back({Time::frameCount(), Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                        Input::GetMouseButtonUp(0), Input::mousePosition(), Input::GetKeyDown("Escape")});
    }
    const Row& At(int64_t frame) const { return rows.at(static_cast<size_t>(frame - 1)); }
};

TEST(ScriptedInputDelivery, EventsReachThePointerOnTheFirstFrameAtOrPastTheirTimeScaledToTheScreen) {
    InputScript s = ParseInputScript(
        "0.05 down 540 960\n"    // frame 3 (3/60 s)
        "0.06 move 1080 1920\n"  // frame 4 (0.0667 s)
        "0.2 up 100 200\n"       // due with the next line in frame 12, and before it, as written
        "0.19 down 300 400\n"
        "0.5 key Escape\n",      // frame 30
        "taps.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    Engine engine;  // headless: 60 frames a second of game time
    engine.input().SetScreenSize(540, 960);  // a half-size screen: positions scale by 0.5
    auto& module = engine.AddModule<ScriptedInputModule>(s.events);
    PointerLog& log = engine.CreateObject("Log").Add<PointerLog>();
    engine.RunFrames(31);

    EXPECT_FALSE(log.At(2).down);
    EXPECT_TRUE(log.At(3).down);
    EXPECT_EQ(log.At(3).position, Vector2(270, 480));
    EXPECT_TRUE(log.At(4).held);
    EXPECT_FALSE(log.At(4).down);  // went down on frame 3 only
    EXPECT_EQ(log.At(4).position, Vector2(540, 960));
    EXPECT_EQ(log.At(11).position, Vector2(540, 960));
    // Frame 12: up, then down again, in file order: it ends the frame held, at the second place.
    EXPECT_TRUE(log.At(12).up);
    EXPECT_TRUE(log.At(12).down);
    EXPECT_TRUE(log.At(12).held);
    EXPECT_EQ(log.At(12).position, Vector2(150, 200));
    EXPECT_FALSE(log.At(29).escape);
    EXPECT_TRUE(log.At(30).escape);
    EXPECT_FALSE(log.At(31).escape);
    EXPECT_EQ(module.Remaining(), 0u);
}

// A recording's frames replayed on the virtual clock: each frame takes its line's time (a long
// one capped for the game as the window's was, the whole of it on the real-time clock), events
// land on the frame whose time they carry, and the run ends after the last frame.
TEST(ScriptedInputDelivery, FrameLinesTimeTheVirtualClocksFramesAndEndTheRun) {
    InputScript s = ParseInputScript(
        "0.025 frame 0.025\n"
        "0.04 frame 0.015\n"
        "0.04 down 540 960\n"  // the second frame's
        "0.37333333333333335 frame 0.5\n"  // a stall: the game's frame is capped at 1/3 s
        "0.37333333333333335 up 540 960\n",
        "run.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    Engine engine;  // headless: without frame lines, 60 frames a second of game time
    engine.AddModule<ScriptedInputModule>(s.events, s.frames);
    PointerLog& log = engine.CreateObject("Log").Add<PointerLog>();
    std::vector<double> times, deltas;
    while (!engine.quitRequested() && engine.clock().frameCount < 10) {
        engine.Frame();
        times.push_back(engine.clock().time);
        deltas.push_back(engine.clock().frameDelta);
    }
    ASSERT_EQ(times.size(), 3u) << "the replay ends with the recording's last frame";
    EXPECT_EQ(deltas, (std::vector<double>{0.025, 0.015, 0.5}));
    EXPECT_DOUBLE_EQ(times[0], 0.025);
    EXPECT_DOUBLE_EQ(times[1], 0.04);
    EXPECT_DOUBLE_EQ(times[2], 0.04 + 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(engine.clock().realTime, 0.54);
    EXPECT_FALSE(log.At(1).down);
    EXPECT_TRUE(log.At(2).down);
    EXPECT_TRUE(log.At(3).up);
}

// ---- through the program ----

fs::path TempPath(const std::string& stem) {
    static std::mt19937_64 rng(std::random_device{}());
    return fs::temp_directory_path() / ("liftload-input-" + stem + "-" + std::to_string(rng()));
}

TEST(ScriptedInputProgram, AMalformedLineStopsTheRunBeforeItStartsWithExitTwo) {
    fs::path script = TempPath("script"), data = TempPath("data");
    std::ofstream(script) << "# taps\n0.5 down 100 100\n0.6 swipe 100 200\n";
    RunResult r = Exec("--headless --frames 5 --input " + script.string() + " --data-dir " + data.string());
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, script.string() + ":3: expected down, move, up, key, frame or screen after the time, got 'swipe'\n");
    EXPECT_FALSE(fs::exists(data));  // nothing ran: not even the data folder was made
    fs::remove(script);

    RunResult missing = Exec("--headless --frames 5 --input " + script.string() + " --data-dir " + data.string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err.rfind(script.string() + ": cannot be read", 0), 0u) << missing.err;
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
}

// The script plays a part: its tap on the terms' Accept button (where the opened popup draws
// it) stores the consent and loads the game, which the same run without the script never does.
TEST(ScriptedInputProgram, AGoodScriptRunsAndRepeatsItsHash) {
    fs::path script = TempPath("script"), a = TempPath("data"), b = TempPath("data"), plain = TempPath("data");
    std::ofstream(script) << "0.1 down 540 960\n0.2 move 600 1000\n0.3 up 600 1000\n0.4 key Escape\n"
                             "0.6 down 540 610\n0.65 up 540 610\n";
    const std::string args = "--headless --frames 90 --state-hash";
    RunResult ra = Exec(args + " --input " + script.string() + " --data-dir " + a.string());
    RunResult rb = Exec(args + " --input " + script.string() + " --data-dir " + b.string());
    RunResult without = Exec(args + " --data-dir " + plain.string());
    EXPECT_EQ(ra.code, 0) << ra.err;
    EXPECT_EQ(without.code, 0) << without.err;
    EXPECT_EQ(ra.out, rb.out);
    EXPECT_EQ(ra.out.rfind("state ", 0), 0u) << ra.out;
    EXPECT_NE(ra.out, without.out) << "the run ignored its script";
    EXPECT_EQ(PrefsStore::Open(a)->GetInt("LicenseAccept", 0), 1) << "the scripted tap did not accept the terms";
    EXPECT_FALSE(PrefsStore::Open(plain)->HasKey("LicenseAccept"));
    fs::remove(script);
    for (const fs::path& dir : {a, b, plain}) fs::remove_all(dir);
}

}  // namespace
