// The popups as they are drawn: the whole program runs headless with captures of the terms
// on a first start and of every popup around a level over the game scene, and each capture
// shows the popup's card (or the launch button) where it is laid out, in its own colour, not
// dimmed, half scaled or missing. Set LIFTLOAD_UI_CAPTURES to a folder to keep the pictures.
#include <cstdlib>

#include "app/Game.h"
#include "content/PopupContent.h"
#include "content/Scenes.h"
#include "engine/render/ImageIO.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Tutorial.h"
#include "tests/game/boot/BootTestSupport.h"

using namespace boottest;
using namespace game;

namespace {

struct Shot {
    std::string name;
    double time;
    Color expected;
    Vector2 probe{-1.f};  // the screen point checked, found while the run goes
};

// Notes, in the frame a capture is taken, where the newest popup's card is (a point on its
// empty left margin), or the launch button when no popup is open; and, in the game scene,
// plays a level's popups one after another.
class Director : public Behaviour {
public:
    std::vector<Shot>* shots = nullptr;
    bool script = false;

    void OnFirstFrame() override {
        if (script) StartRoutine(Play());
    }
    void OnLateFrame() override {
        for (Shot& s : *shots)
            if (s.probe.x < 0.f && Time::timeAsDouble() + 1e-9 >= s.time) s.probe = Probe();
    }

private:
    static Vector2 Probe() {
        GameObject* target = nullptr;
        float inset = 24.f;
        if (Popup* top = GameScreen::Instance->TopPopup()) {
            target = top->gameObject().Find("Window/Card");
        } else if (auto* launch = FindObjectOfType<StartGameButton>()) {
            target = launch->gameObject().Find("LaunchButton/Button");
            inset = 40.f;
        }
        if (!target) return {0.f, 0.f};
        Vector3 corners[4];
        target->Get<RectTransform>()->GetWorldCorners(corners);
        return {corners[0].x + inset, (corners[0].y + corners[1].y) * 0.5f};
    }
    static Routine At(double t) {
        co_await Until{[t] { return Time::timeAsDouble() + 1e-9 >= t; }};
    }
    static void CloseTop() {
        if (Popup* p = GameScreen::Instance->TopPopup()) p->Close();
    }
    Routine Play() {
        GameLogic& logic = *GameLogic::Instance;
        co_await At(1.3);
        CloseTop();  // the start popup: the level starts
        co_await At(2.1);
        // The first level is a tutorial one: a player's first touch ends its prompt, and with
        // it the prompt's pause, before any pause of their own.
        if (auto* tutorial = FindObjectOfType<Tutorial>()) tutorial->EndTutorial();
        co_await At(2.2);
        logic.SetPause();
        co_await At(3.2);
        if (auto* pause = dynamic_cast<PausePopup*>(GameScreen::Instance->TopPopup())) pause->Resume();
        co_await At(3.5);
        logic.SetPauseSettings();
        co_await At(4.6);
        CloseTop();
        co_await At(5.0);
        logic.LevelWin();  // the win popup opens three seconds later
        co_await At(9.0);
        CloseTop();
        co_await At(9.6);
        CloseTop();
        co_await At(10.0);
        logic.LevelFail();
    }
};

// Runs the program headless on `dataDir` with a capture per shot.
int RunProgram(const fs::path& dataDir, const fs::path& assets, std::vector<Shot>& shots, bool consent, int64_t frames) {
    fs::create_directories(dataDir);
    if (consent) {
        auto store = PrefsStore::Open(dataDir);
        store->SetInt("LicenseAccept", 1);
    }
    app::Options o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = dataDir.string();
    o.assetsDir = assets.string();
    for (const Shot& s : shots) o.captures.push_back({s.time, (dataDir / (s.name + ".png")).string()});
    app::RunHooks hooks;
    hooks.started = [&shots, consent](Engine& engine) {
        auto& boot = engine.CreateObject("Director").Add<Director>();
        boot.shots = &shots;
        if (!consent) return;
        engine.RegisterScene(1, "Game", [&shots](Scene& s) {
            content::BuildGameScene(s);
            auto& d = s.Create("Director").Add<Director>();
            d.shots = &shots;
            d.script = true;
        });
    };
    return app::RunGame(o, LIFTLOAD_BINARY, hooks);
}

void Check(const fs::path& dataDir, const std::vector<Shot>& shots) {
    const char* keep = std::getenv("LIFTLOAD_UI_CAPTURES");
    for (const Shot& s : shots) {
        const fs::path png = dataDir / (s.name + ".png");
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        std::string error;
        ASSERT_TRUE(ReadPng(png.string(), w, h, px, &error)) << s.name << ": " << error;
        if (keep) fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
        ASSERT_GT(s.probe.x, 0.f) << s.name << ": nothing to look at when it was taken";
        const int x = static_cast<int>(s.probe.x), y = static_cast<int>(s.probe.y);
        ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << s.name;
        const uint8_t* p = &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        const int want[3] = {int(s.expected.r * 255.f + 0.5f), int(s.expected.g * 255.f + 0.5f), int(s.expected.b * 255.f + 0.5f)};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], want[c], 8) << s.name << " at (" << x << ", " << y << "), channel " << c;
    }
}

TEST(PopupLookTest, TheTermsOnAFirstStartAndEveryPopupOfALevelAreDrawnInFull) {
    gametest::GameEnv env;  // a data directory and its cleanup
    const fs::path assets = SourceAssets();  // the game's own levels, rocket and scene
    env.engine.reset();  // the program makes its own engine
    Prefs::Use(nullptr);
    env.store.reset();

    std::vector<Shot> first = {{"terms", 1.2, content::look::kCard}};
    ASSERT_EQ(RunProgram(env.dir / "first", assets, first, false, 90), 0);
    Check(env.dir / "first", first);

    std::vector<Shot> level = {
        {"start", 1.0, content::look::kCard},    {"preparation", 2.0, content::look::kOrange},
        {"pause", 3.0, content::look::kCard},    {"settings", 4.3, content::look::kCard},
        {"win", 8.8, content::look::kCard},      {"lose", 13.8, content::look::kCard},
    };
    ASSERT_EQ(RunProgram(env.dir / "level", assets, level, true, 14 * 60), 0);
    Check(env.dir / "level", level);
}

}  // namespace
