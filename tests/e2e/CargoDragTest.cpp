// A passenger's hand dragged through the program with scripted pointer input: the terms are
// accepted, PLAY pressed, then the first passenger's left hand taken and pulled up and out. The
// captures show the body pulled along while the finger holds it, and the pose frozen after it
// lets go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/render/ImageIO.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

Image Load(const fs::path& p) {
    Image im;
    std::string error;
    EXPECT_TRUE(engine::ReadPng(p.string(), im.w, im.h, im.px, &error)) << p << ": " << error;
    return im;
}

// Pixels that differ noticeably inside the cargo's part of the screen (the lower shelf and what
// stands on it), top-first rows.
int Differences(const Image& a, const Image& b) {
    if (a.w != b.w || a.h != b.h || a.px.empty()) return -1;
    int n = 0;
    for (int y = 650; y < 1100; ++y)
        for (int x = 220; x < 860; ++x) {
            const size_t i = (size_t(y) * size_t(a.w) + size_t(x)) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(a.px[i + c]) - int(b.px[i + c]));
            if (d > 24) ++n;
        }
    return n;
}

}  // namespace

TEST(CargoDragProgram, AHandDraggedByTheFingerFollowsItAndStaysWhereItIsLeft) {
    static std::mt19937_64 rng(std::random_device{}());
    const fs::path dir = fs::temp_directory_path() / ("liftload-drag-" + std::to_string(rng()));
    fs::create_directories(dir);
    std::ofstream(dir / "drag.txt") << "# terms, PLAY, then the first passenger's left hand\n"
                                       "0.45 down 540 610\n0.47 up 540 610\n"
                                       "1.20 down 445 345\n1.22 up 445 345\n"
                                       "1.60 down 497 1003\n1.65 move 490 1030\n1.70 move 480 1060\n"
                                       "1.75 move 470 1090\n1.80 move 460 1120\n1.85 move 450 1150\n"
                                       "1.90 move 440 1180\n2.60 up 440 1180\n";
    const e2e::RunResult r =
        e2e::Exec("--headless --seconds 4 --seed 3 --data-dir " + (dir / "data").string() + " --input " +
                  (dir / "drag.txt").string() + " --capture 1.55:" + (dir / "before.png").string() + " --capture 2.5:" +
                  (dir / "held.png").string() + " --capture 3.0:" + (dir / "left.png").string() + " --capture 3.8:" +
                  (dir / "later.png").string());
    ASSERT_EQ(r.code, 0) << r.err;
    const Image before = Load(dir / "before.png"), held = Load(dir / "held.png"), left = Load(dir / "left.png"),
                later = Load(dir / "later.png");
    EXPECT_GT(Differences(before, held), 3000);  // the body was pulled along
    EXPECT_GT(Differences(before, left), 3000);  // and kept its new pose
    EXPECT_LT(Differences(left, later), 50);     // frozen: nothing moves once the finger is gone
    fs::remove_all(dir);
}
