// The desktop keys through the program, driven by scripted key presses: Return accepts the
// terms, presses PLAY and then LAUNCH; Space pauses (the pause popup opens) and Space again
// resumes from it (the popup closes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/ImageIO.h"
#include "engine/store/Prefs.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

fs::path TempPath(const std::string& stem) {
    static std::mt19937_64 rng(std::random_device{}());
    return fs::temp_directory_path() / ("liftload-keys-" + stem + "-" + std::to_string(rng()));
}

struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // Top row first, as the file stores it.
    const uint8_t* At(int x, int row) const { return &px[(static_cast<size_t>(row) * w + x) * 4]; }
    std::string Describe(int x, int row) const {
        const uint8_t* p = At(x, row);
        std::ostringstream s;
        s << +p[0] << " " << +p[1] << " " << +p[2];
        return s.str();
    }
};

Frame Read(const fs::path& path) {
    Frame f;
    std::string error;
    EXPECT_TRUE(engine::ReadPng(path.string(), f.w, f.h, f.px, &error)) << path << ": " << error;
    return f;
}

// The launch button's orange face, where the preparation shows it.
bool LaunchShows(const Frame& f) {
    const uint8_t* p = f.At(240, 1576);
    return p[0] > 220 && p[1] > 120 && p[1] < 190 && p[2] < 100;
}
// The pause card's cream face below its buttons.
bool PauseCardShows(const Frame& f) {
    const uint8_t* p = f.At(540, 1300);
    return p[0] > 235 && p[1] > 230 && p[0] - p[2] >= 8;
}

TEST(KeysProgram, ReturnTakesTheScreensOnAndSpacePausesAndResumes) {
    fs::path dir = TempPath("run");
    fs::create_directories(dir);
    const fs::path script = dir / "keys.txt";
    // Terms at 1 s, PLAY at 4 s; the first level's tutorial, which Space and Return leave alone,
    // fades in and a touch on the sky ends it; LAUNCH at 7 s; pause at 10 s, resume at 11 s.
    std::ofstream(script) << "1 key Return\n4 key Return\n6.3 down 950 1300\n6.35 up 950 1300\n7 key Return\n"
                             "10 key Space\n11 key Space\n";
    std::string args = "--headless --seconds 12 --input " + script.string() + " --data-dir " + (dir / "d").string();
    for (const char* at : {"6.9", "9", "10.8", "11.9"}) args += std::string(" --capture ") + at + ":" + (dir / at).string() + ".png";
    e2e::RunResult r = e2e::Exec(args);
    ASSERT_EQ(r.code, 0) << r.err;

    EXPECT_EQ(engine::PrefsStore::Open(dir / "d")->GetInt("LicenseAccept", 0), 1) << "Return did not accept the terms";
    std::ifstream analytics(dir / "d" / "analytics.jsonl");
    std::string events((std::istreambuf_iterator<char>(analytics)), {});
    EXPECT_NE(events.find("\"event\":\"level_start\""), std::string::npos) << "Return did not press PLAY: " << events;

    const Frame preparing = Read(dir / "6.9.png"), flying = Read(dir / "9.png");
    const Frame paused = Read(dir / "10.8.png"), resumed = Read(dir / "11.9.png");
    ASSERT_FALSE(preparing.px.empty() || flying.px.empty() || paused.px.empty() || resumed.px.empty());
    EXPECT_TRUE(LaunchShows(preparing)) << "before LAUNCH: " << preparing.Describe(240, 1576);
    EXPECT_FALSE(LaunchShows(flying)) << "Return did not press LAUNCH: " << flying.Describe(240, 1576);
    EXPECT_FALSE(PauseCardShows(flying)) << flying.Describe(540, 1300);
    EXPECT_TRUE(PauseCardShows(paused)) << "Space did not open the pause popup: " << paused.Describe(540, 1300);
    EXPECT_FALSE(PauseCardShows(resumed)) << "Space did not close the pause popup: " << resumed.Describe(540, 1300);
    fs::remove_all(dir);
}

}  // namespace
