// The same command draws the same pictures: two seeded autoplay runs started together write
// byte-identical captures through the game scene (the start popup, the drag, the launch and
// the minigame). What is drawn may depend on the seed and the input alone: never on where
// the heap happens to lie, on the clock, or on which of two runs goes first.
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

TEST(SamePicturesTest, TwoRunsOfOneCommandAtOnceWriteIdenticalCaptures) {
    static std::mt19937_64 rng(std::random_device{}());
    const fs::path dir = fs::temp_directory_path() / ("liftload-same-pictures-" + std::to_string(rng()));
    // The first capture, still in the boot scene, starts the renderer before the game scene
    // is built, as a window does at its first frame; the GL driver's own allocations then
    // move where the game's meshes land in the heap from run to run, which is what an order
    // taken from addresses would show. The rest are game-scene moments of the first level:
    // the start popup over the waiting rocket, the bot dragging its passenger, the flight
    // with its minigame.
    const std::vector<std::string> times = {"0.5", "2.5", "3", "3.5", "5", "5.5", "6", "8", "10"};
    const char* runs[2] = {"a", "b"};
    e2e::Running started[2];
    for (int r = 0; r < 2; ++r) {
        fs::create_directories(dir / runs[r] / "png");
        std::string args = "--headless --autoplay --levels 1 --skill 1 --seed 2 --state-hash --data-dir " +
                           (dir / runs[r] / "data").string();
        for (const std::string& t : times) args += " --capture " + t + ":" + (dir / runs[r] / "png" / (t + ".png")).string();
        started[r] = e2e::Start(args);
    }
    const e2e::RunResult a = e2e::Finish(started[0]);
    const e2e::RunResult b = e2e::Finish(started[1]);
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    ASSERT_NE(a.out.find("level 1 "), std::string::npos) << a.out;
    EXPECT_EQ(a.out, b.out);  // the verdict and `state <hash>`: the same run

    for (const std::string& t : times) {
        const std::string pa = ReadBytes(dir / "a" / "png" / (t + ".png"));
        const std::string pb = ReadBytes(dir / "b" / "png" / (t + ".png"));
        ASSERT_FALSE(pa.empty()) << t << " s";
        EXPECT_TRUE(pa == pb) << "the captures at " << t << " s differ";
    }
    fs::remove_all(dir);
}

}  // namespace
