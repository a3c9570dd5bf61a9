// The testers' tools through the program: under --dev-tools F12 writes Screen<date>.png into
// the data directory, the very frame a capture of it shows (the tools' own objects left out),
// and says where; without --dev-tools it writes nothing. God mode from a configuration acts
// only under --dev-tools: there it flies to their wins the levels a weak finger loses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/render/ImageIO.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

fs::path TempPath(const std::string& stem) {
    static std::mt19937_64 rng(std::random_device{}());
    fs::path p = fs::temp_directory_path() / ("liftload-devtools-" + stem + "-" + std::to_string(rng()));
    fs::create_directories(p);
    return p;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whether the left margin of the debug window's card shows, halfway up the screen.
bool CardAtMiddle(const fs::path& png) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!engine::ReadPng(png.string(), w, h, px, nullptr)) return false;
    const uint8_t* p = &px[(static_cast<size_t>(h / 2) * w + w * 140 / 1080) * 4];  // the card's left margin
    return std::abs(p[0] - 0xff) < 8 && std::abs(p[1] - 0xf8) < 8 && std::abs(p[2] - 0xec) < 8;
}

std::vector<fs::path> Screenshots(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().filename().string().rfind("Screen", 0) == 0) out.push_back(f.path());
    return out;
}

}  // namespace

TEST(DevToolsTest, F12WritesTheFrameIntoTheDataDirectoryOnlyUnderDevTools) {
    const fs::path work = TempPath("f12");
    // Three quick taps on the handle's strip along the top left edge open the debug window;
    // F12 half a second later. The window shows in the frames before and is left out of the shot.
    std::ofstream(work / "keys.txt") << "5.0 down 90 1898\n5.02 up 90 1898\n5.06 down 90 1898\n5.08 up 90 1898\n"
                                        "5.12 down 90 1898\n5.14 up 90 1898\n5.6 key F12\n";
    for (bool tools : {true, false}) {
        SCOPED_TRACE(tools ? "--dev-tools" : "a player's game");
        const fs::path data = work / (tools ? "tools" : "player");
        const fs::path capture = work / (tools ? "tools.png" : "player.png");
        const fs::path before = work / (tools ? "tools-before.png" : "player-before.png");
        e2e::RunResult r = e2e::Exec("--headless --autoplay --seed 2 --seconds 5.7 --data-dir " + data.string() +
                                     " --input " + (work / "keys.txt").string() + " --capture 5.6:" + capture.string() +
                                     " --capture 5.5:" + before.string() + (tools ? " --dev-tools" : ""));
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<fs::path> shots = Screenshots(data);
        if (!tools) {
            EXPECT_TRUE(shots.empty());
            EXPECT_EQ(r.err.find("Screen capture"), std::string::npos) << r.err;
            continue;
        }
        ASSERT_EQ(shots.size(), 1u) << r.err;
        const std::string name = shots[0].filename().string();
        EXPECT_EQ(name.size(), std::string("Screen2024_03_09_14_05_07_0042.png").size()) << name;
        EXPECT_NE(r.err.find("Screen capture: " + shots[0].string()), std::string::npos) << r.err;
        EXPECT_EQ(Bytes(shots[0]), Bytes(capture)) << "F12 and --capture drew different frames";
        // The window's card before the shot; the game in it.
        EXPECT_TRUE(CardAtMiddle(before)) << "the debug window did not open";
        EXPECT_FALSE(CardAtMiddle(shots[0])) << "the debug window, tagged to be left out, is in the shot";
    }
}

TEST(DevToolsTest, GodModeFromTheConfigurationWinsEveryLevelUnderDevToolsAndChangesNothingWithout) {
    const fs::path work = TempPath("god");
    // The game's assets with god mode switched on in the main configuration.
    const fs::path assets = work / "assets";
    fs::create_directories(assets / "Configs");
    const fs::path source = fs::path(LIFTLOAD_SOURCE_DIR) / "assets";
    for (const auto& f : fs::directory_iterator(source))
        if (f.path().filename() != "Configs") fs::create_directory_symlink(f.path(), assets / f.path().filename());
    for (const auto& f : fs::directory_iterator(source / "Configs"))
        if (f.path().filename() != "GameConfig.json") fs::create_symlink(f.path(), assets / "Configs" / f.path().filename());
    std::string config = Bytes(source / "Configs/GameConfig.json");
    const std::string off = R"("godMode": false)";
    ASSERT_NE(config.find(off), std::string::npos);
    config.replace(config.find(off), off.size(), R"("godMode": true)");
    std::ofstream(assets / "Configs/GameConfig.json") << config;

    const std::string run = "--headless --autoplay --levels 14 --skill 0.3 --seed 2 --assets " + assets.string() + " --data-dir ";
    e2e::Running player = e2e::Start(run + (work / "player").string());
    e2e::Running tester = e2e::Start(run + (work / "tester").string() + " --dev-tools");
    e2e::RunResult p = e2e::Finish(player), t = e2e::Finish(tester);
    ASSERT_EQ(p.code, 0) << p.err;
    ASSERT_EQ(t.code, 0) << t.err;
    // This finger loses some of the fourteen levels; the tester flies every one to its win.
    EXPECT_NE(p.out.find(" lose "), std::string::npos) << p.out;
    EXPECT_EQ(t.out.find(" lose"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("level 14 win"), std::string::npos) << t.out;
}
