// Captures through the program: a PNG of the frame at the asked game time, at 1080 x 1920,
// headless; the run with captures is the same run as without (equal state hashes); bad
// capture options stop the program with one line and exit code 2.
#include <gtest/gtest.h>

#include "tests/e2e/ProgramRun.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "engine/render/ImageIO.h"

namespace fs = std::filesystem;

namespace {
using e2e::Exec;
using e2e::RunResult;

fs::path TempPath(const std::string& stem) {
    static std::mt19937_64 rng(std::random_device{}());
    return fs::temp_directory_path() / ("liftload-capture-" + stem + "-" + std::to_string(rng()));
}

// The frame is the boot screen as drawn, top row first: the sky's day blue across the top,
// its warm horizon across the bottom (both under the terms' dimmed panel), and the card, its
// words and pictures between in many colours. A blank, one-colour or upside-down frame fails.
void ExpectTheBootScreen(const std::vector<uint8_t>& px, int w, int h, const char* name) {
    auto at = [&](int x, int row) { return &px[(static_cast<size_t>(row) * w + x) * 4]; };
    for (int x : {0, w / 4, w / 2, w - 1}) {
        const uint8_t* top = at(x, 2);
        EXPECT_TRUE(top[2] > top[1] && top[1] > top[0] && top[2] > 120)
            << name << ": top at x " << x << " is not sky blue: " << +top[0] << " " << +top[1] << " " << +top[2];
        const uint8_t* bottom = at(x, h - 3);
        EXPECT_TRUE(bottom[0] > bottom[1] && bottom[1] > bottom[2] && bottom[0] > 120)
            << name << ": bottom at x " << x << " is not the warm horizon: " << +bottom[0] << " " << +bottom[1] << " "
            << +bottom[2];
    }
    std::set<uint32_t> colours;
    for (int row = 0; row < h; row += 8)
        for (int x = 0; x < w; x += 8) {
            const uint8_t* p = at(x, row);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 300u) << name << ": too few colours for the boot screen";
}

TEST(CaptureTest, ACaptureWritesAFullSizePngAndLeavesTheRunAsItWas) {
    fs::path dir = TempPath("out");
    fs::create_directories(dir);
    const std::string run = "--headless --frames 90 --seed 3 --state-hash --data-dir ";
    RunResult plain = Exec(run + (dir / "a").string());
    RunResult captured = Exec(run + (dir / "b").string() + " --capture 0.5:" + (dir / "half.png").string() +
                              " --capture 1:" + (dir / "one.png").string());
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(captured.code, 0) << captured.err;
    EXPECT_EQ(plain.out, captured.out);  // `state <hash>`: the same run
    for (const char* name : {"half.png", "one.png"}) {
        int w = 0, h = 0;
        std::vector<uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(engine::ReadPng((dir / name).string(), w, h, pixels, &error)) << name << ": " << error;
        ASSERT_EQ(w, 1080);
        ASSERT_EQ(h, 1920);
        ASSERT_EQ(pixels.size(), size_t(w) * h * 4);
        EXPECT_EQ(pixels[3], 255);  // opaque
        ExpectTheBootScreen(pixels, w, h, name);
    }
    fs::remove_all(dir);
}

TEST(CaptureTest, ACaptureTheRunNeverReachesIsAnError) {
    fs::path dir = TempPath("out");
    fs::create_directories(dir);
    RunResult r = Exec("--headless --frames 10 --data-dir " + (dir / "d").string() + " --capture 5:" +
                       (dir / "late.png").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("late.png"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "late.png"));
    fs::remove_all(dir);
}

TEST(CaptureTest, BadCaptureOptionsAreOneClearLineAndExitTwo) {
    RunResult help = Exec("--help");
    EXPECT_NE(help.out.find("--capture T:PATH"), std::string::npos);
    EXPECT_NE(help.out.find("--input FILE"), std::string::npos);
    for (const char* value : {"1", "x:a.png", "-1:a.png", "1:", ":a.png", "inf:a.png", "1:/no/such/folder/a.png"}) {
        RunResult r = Exec(std::string("--headless --frames 1 --capture ") + value);
        EXPECT_EQ(r.code, 2) << value;
        EXPECT_NE(r.err.find("--capture"), std::string::npos) << value << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << value << ": " << r.err;
    }
}

}  // namespace
