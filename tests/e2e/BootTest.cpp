// The boot path through the program, headless on a fresh data directory: the terms popup
// waits on the first start; a scripted tap on its Accept button, where the popup draws it,
// stores "LicenseAccept" and the game scene replaces the boot screen (its controller counts
// the first attempt); a second run on the same data directory never shows the terms.
#include <gtest/gtest.h>

#include "tests/e2e/ProgramRun.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "content/BootContent.h"
#include "content/Content.h"
#include "content/PopupContent.h"
#include "engine/render/ImageIO.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiModule.h"
#include "game/ui/Popup.h"
#include "tests/game/GameTestSupport.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
using e2e::Exec;
using e2e::RunResult;

fs::path TempPath(const std::string& stem) {
    static std::mt19937_64 rng(std::random_device{}());
    return fs::temp_directory_path() / ("liftload-boot-" + stem + "-" + std::to_string(rng()));
}

// Where the terms popup draws its Accept button once it has opened, found by running the
// game's own boot content in-process, as the bot would look it up.
Vector2 AcceptButtonOnScreen() {
    gametest::GameEnv env;
    env.engine->AddModule<UiModule>();
    content::Install(*env.engine, (fs::path(LIFTLOAD_SOURCE_DIR) / "assets").string());
    env.engine->LoadSceneNow(0);
    env.engine->RunFrames(60);
    game::Popup* terms = game::GameScreen::Instance ? game::GameScreen::Instance->TopPopup() : nullptr;
    EXPECT_NE(terms, nullptr) << "no terms popup on a first start";
    GameObject* accept = terms ? terms->gameObject().Find("Window/Card/AcceptButton") : nullptr;
    EXPECT_NE(accept, nullptr);
    if (!accept) return {};
    Canvas* canvas = Canvas::Of(*accept);
    canvas->UpdateLayout();
    return canvas->LocalToScreen(accept->transform()).value_or(Vector2{});
}

struct Png {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    bool Near(Vector2 at, Color c, int tolerance = 10) const {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        const uint8_t* p = &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        const float want[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - static_cast<int>(want[i] * 255.f + 0.5f)) > tolerance) return false;
        return true;
    }
};

Png Load(const fs::path& path) {
    Png png;
    std::string error;
    EXPECT_TRUE(ReadPng(path.string(), png.w, png.h, png.px, &error)) << path << ": " << error;
    return png;
}

std::optional<int> StoredInt(const fs::path& dataDir, const char* key) {
    auto store = PrefsStore::Open(dataDir);
    if (!store->HasKey(key)) return std::nullopt;
    return store->GetInt(key, 0);
}

TEST(BootProgram, TheTermsShowOnceAcceptingThemLoadsTheGameAndLaterRunsSkipThem) {
    const Vector2 accept = AcceptButtonOnScreen();
    ASSERT_GT(accept.x, 0.f);
    // The face of the button lies a little above its middle (over its darker lower edge).
    const Vector2 face{accept.x - 200.f, accept.y + 30.f};
    const Vector2 corner{4.f, 1915.f};  // the top of the boot sky
    const fs::path dir = TempPath("run");  // captures and the script; the data directory below is made by the game
    fs::create_directories(dir);
    const fs::path data = dir / "data";
    const std::string run = "--headless --data-dir " + data.string();

    // First start, nobody taps: the terms wait over the boot screen and nothing is stored.
    RunResult waiting = Exec(run + " --frames 100 --capture 1.5:" + (dir / "terms.png").string());
    ASSERT_EQ(waiting.code, 0) << waiting.err;
    EXPECT_FALSE(StoredInt(data, "LicenseAccept").has_value());
    EXPECT_FALSE(StoredInt(data, "ATTEMPT_COUNT_0").has_value()) << "the game loaded without consent";
    Png terms = Load(dir / "terms.png");
    EXPECT_TRUE(terms.Near(face, content::look::kGreen)) << "the Accept button is not drawn where it is laid out";

    // Still the first start (nothing was accepted): a tap on Accept stores the consent and the
    // game scene comes up behind the bar.
    fs::path script = dir / "accept.txt";
    std::ofstream(script) << "1.0 down " << accept.x << " " << accept.y << "\n1.1 up " << accept.x << " " << accept.y << "\n";
    RunResult accepted = Exec(run + " --frames 150 --input " + script.string() + " --capture 0.9:" +
                              (dir / "before.png").string() + " --capture 2.4:" + (dir / "after.png").string());
    ASSERT_EQ(accepted.code, 0) << accepted.err;
    EXPECT_EQ(StoredInt(data, "LicenseAccept"), 1);
    Png before = Load(dir / "before.png"), after = Load(dir / "after.png");
    EXPECT_TRUE(before.Near(face, content::look::kGreen)) << "the terms did not show again before they were accepted";
    EXPECT_FALSE(after.Near(face, content::look::kGreen)) << "the terms are still up";
    EXPECT_FALSE(after.Near(corner, content::kBootSkyTop, 4)) << "the boot screen is still up";
    // The game scene's controller prepared the first attempt at main level 0.
    EXPECT_EQ(StoredInt(data, "ATTEMPT_COUNT_0"), 1);

    // A later start skips the terms: the game is up at once.
    RunResult later = Exec(run + " --frames 30 --capture 0.3:" + (dir / "later.png").string());
    ASSERT_EQ(later.code, 0) << later.err;
    Png second = Load(dir / "later.png");
    EXPECT_FALSE(second.Near(face, content::look::kGreen));
    EXPECT_FALSE(second.Near(corner, content::kBootSkyTop, 4));
    EXPECT_EQ(StoredInt(data, "ATTEMPT_COUNT_0"), 2);
    fs::remove_all(dir);
}

}  // namespace
