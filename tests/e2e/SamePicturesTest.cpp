// The same command draws the same pictures: two seeded autoplay runs started together write
// byte-identical captures through the game scene (the start popup, the drag, the launch and
// the minigame). What is drawn may depend on the seed and the input alone: never on where
// the heap happens to lie, on the clock, or on which of two runs goes first. And drawing
// changes nothing: a third run without captures ends in the same state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SamePicturesTest, TwoRunsAtOnceWriteIdenticalCapturesAndDrawingChangesNoState) {
    static std::mt19937_64 rng(std::random_device{}());
    const fs::path dir = fs::temp_directory_path() / ("liftload-same-pictures-" + std::to_string(rng()));
    // The first capture, still in the boot scene, starts the renderer before the game scene
    // is built, as a window does at its first frame; the GL driver's own allocations then
    // move where the game's meshes land in the heap from run to run, which is what an order
    // taken from addresses would show. The rest are game-scene moments of the first level:
    // the start popup over the waiting rocket, the bot dragging its passenger, the flight
    // with its minigame.
    const std::vector<std::string> times = {"0.5", "2.5", "3", "3.5", "5", "5.5", "6", "8", "10"};
    // Runs a and b capture; run c draws nothing and must still end in the same state.
    const char* runs[3] = {"a", "b", "c"};
    e2e::Running started[3];
    for (int r = 0; r < 3; ++r) {
        fs::create_directories(dir / runs[r] / "png");
        std::string args = "--headless --autoplay --levels 1 --skill 1 --seed 2 --state-hash --data-dir " +
                           (dir / runs[r] / "data").string();
        if (r < 2)
            for (const std::string& t : times) args += " --capture " + t + ":" + (dir / runs[r] / "png" / (t + ".png")).string();
        started[r] = e2e::Start(args);
    }
    e2e::RunResult done[3];
    for (int r = 0; r < 3; ++r) done[r] = e2e::Finish(started[r]);
    for (int r = 0; r < 3; ++r) ASSERT_EQ(done[r].code, 0) << runs[r] << ": " << done[r].err;
    ASSERT_NE(done[0].out.find("level 1 "), std::string::npos) << done[0].out;
    // The verdict and `state <hash>`: the same run, drawn or not.
    EXPECT_EQ(done[0].out, done[1].out);
    EXPECT_EQ(done[0].out, done[2].out);

    for (const std::string& t : times) {
        const std::string pa = ReadBytes(dir / "a" / "png" / (t + ".png"));
        const std::string pb = ReadBytes(dir / "b" / "png" / (t + ".png"));
        ASSERT_FALSE(pa.empty()) << t << " s";
        EXPECT_TRUE(pa == pb) << "the captures at " << t << " s differ";
    }
    fs::remove_all(dir);
}

}  // namespace
