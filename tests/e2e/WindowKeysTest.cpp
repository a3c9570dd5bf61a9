// The desktop keys in a real window: the program runs under a virtual X server and xdotool
// presses the keys, as a player at a keyboard would. Return accepts the terms, presses PLAY and
// LAUNCH; Space opens the pause popup and Space again closes it. The screen is read back from
// the X server's frame buffer after each step. Skips, saying why, where no X server can be made.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/Prefs.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

fs::path TempPath(const std::string& stem) {
    static std::mt19937_64 rng(std::random_device{}());
    return fs::temp_directory_path() / ("liftload-window-" + stem + "-" + std::to_string(rng()));
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A copy of the X server's frame buffer (XWD, 32 bits a pixel), read at points of the window.
struct Screenshot {
    std::string bytes;
    uint32_t headerSize = 0, bytesPerLine = 0, colours = 0, bitsPerPixel = 0, byteOrder = 0;
    int winX = 0, winY = 0, winW = 1, winH = 1;

    uint32_t Field(int i) const {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    bool Load(const fs::path& path) {
        bytes = ReadAll(path);
        if (bytes.size() < 100) return false;
        headerSize = Field(0);
        byteOrder = Field(7);
        bitsPerPixel = Field(11);
        bytesPerLine = Field(12);
        colours = Field(19);
        return bitsPerPixel == 32 && byteOrder == 0 && bytes.size() >= headerSize + colours * 12 + bytesPerLine * Field(5);
    }
    // Red, green, blue at a point of the window given in design pixels (1080 x 1920, top row first).
    std::array<int, 3> At(int x, int row) const {
        const int sx = winX + x * winW / 1080, sy = winY + row * winH / 1920;
        const size_t i = headerSize + colours * 12 + size_t(sy) * bytesPerLine + size_t(sx) * 4;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i;
        return {p[2], p[1], p[0]};
    }
    std::string Describe(int x, int row) const {
        auto c = At(x, row);
        std::ostringstream s;
        s << c[0] << " " << c[1] << " " << c[2];
        return s.str();
    }
};

bool LaunchShows(const Screenshot& s) {
    auto p = s.At(240, 1576);
    return p[0] > 220 && p[1] > 120 && p[1] < 190 && p[2] < 100;
}
bool PauseCardShows(const Screenshot& s) {
    auto p = s.At(540, 1300);
    return p[0] > 235 && p[1] > 230 && p[0] - p[2] >= 8;
}

TEST(KeysWindow, XdotoolKeysDriveTheScreensAndThePause) {
#if defined(__SANITIZE_ADDRESS__)
    // The window runs in real time against the script's pauses; under the sanitizers the game
    // loads and draws several times slower than a player's build, so the pauses say nothing.
    // The headless key test covers the same keys there, on the game's own clock.
    GTEST_SKIP() << "a real-time window is not timed for the sanitizer build";
#endif
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is missing (scripts/setup installs them)";
    const fs::path dir = TempPath("run");
    fs::create_directories(dir / "fb");
    const fs::path data = dir / "data";
    // A player past the tutorial levels, whose prompt waits for a touch: the keys alone drive
    // this run, and no click has to be timed against a prompt fading in on a slow machine.
    engine::PrefsStore::Open(data)->SetInt("LevelNumberT", 2);
    // Generous pauses: the window runs in real time on a loaded machine (and an emulated one far
    // slower, which `pass` waits for). The program records its frames only for that.
    using e2e::Limit;
    using e2e::Pass;
    std::ofstream(dir / "drive.sh") << e2e::WindowScriptStart("$OUT/frames.txt",
                                                              "--seconds 40 --record \"$OUT/frames.txt\" --data-dir \"$OUT/data\"")
                                    << "xdotool getwindowgeometry --shell \"$W\" >\"$OUT/geometry\"\n"
                                       "snap() { cp \"$OUT/fb/Xvfb_screen0\" \"$OUT/$1.xwd\"; }\n"
                                    << Pass(3) << "; key Return; " << Pass(3) << "; key Return\n"
                                    << Pass(2) << "; snap preparing; key Return\n"
                                    << Pass(3) << "; snap flying; key space\n"
                                    << Pass(1.5) << "; snap paused; key space\n"
                                    << Pass(1.5) << "; snap resumed\n"
                                       "kill $PID; wait $PID; exit 0\n";
    fs::permissions(dir / "drive.sh", fs::perms::owner_all, fs::perm_options::add);
    const std::string cmd = "timeout " + Limit(120) + " xvfb-run -a -s '-screen 0 1080x1920x24 -fbdir " + (dir / "fb").string() + "' " +
                            (dir / "drive.sh").string() + " " + dir.string() + " >" + (dir / "xvfb.log").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    if (!fs::exists(dir / "geometry")) {
        const std::string log = ReadAll(dir / "xvfb.log");
        fs::remove_all(dir);
        GTEST_SKIP() << "no window could be made under a virtual X server (status " << status << "): " << log;
    }

    std::map<std::string, int> geometry;
    std::istringstream lines(ReadAll(dir / "geometry"));
    for (std::string line; std::getline(lines, line);)
        if (auto eq = line.find('='); eq != std::string::npos) geometry[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    ASSERT_GT(geometry["WIDTH"], 0);

    EXPECT_EQ(engine::PrefsStore::Open(data)->GetInt("LicenseAccept", 0), 1) << "Return did not accept the terms";
    EXPECT_NE(ReadAll(data / "analytics.jsonl").find("\"event\":\"level_start\""), std::string::npos)
        << "Return did not press PLAY";
    std::map<std::string, Screenshot> shots;
    for (const char* name : {"preparing", "flying", "paused", "resumed"}) {
        Screenshot& s = shots[name];
        ASSERT_TRUE(s.Load(dir / (std::string(name) + ".xwd"))) << name << ": no 32-bit frame buffer copy";
        s.winX = geometry["X"];
        s.winY = geometry["Y"];
        s.winW = geometry["WIDTH"];
        s.winH = geometry["HEIGHT"];
    }
    EXPECT_TRUE(LaunchShows(shots["preparing"])) << "PLAY did not lead to LAUNCH: " << shots["preparing"].Describe(240, 1576);
    EXPECT_FALSE(LaunchShows(shots["flying"])) << "Return did not press LAUNCH: " << shots["flying"].Describe(240, 1576);
    EXPECT_FALSE(PauseCardShows(shots["flying"])) << shots["flying"].Describe(540, 1300);
    EXPECT_TRUE(PauseCardShows(shots["paused"])) << "Space did not open the pause popup: " << shots["paused"].Describe(540, 1300);
    EXPECT_FALSE(PauseCardShows(shots["resumed"])) << "Space did not close the pause popup: " << shots["resumed"].Describe(540, 1300);
    fs::remove_all(dir);
}

}  // namespace
