#pragma once
// Fixtures for the boot and interface content: the game's content installed into a fresh
// engine with the interface module and a test finger that taps elements where they are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/HudContent.h"
#include "tests/support/TestFinger.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiModule.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/ui/GamePopups.h"
#include "tests/game/GameTestSupport.h"

namespace boottest {

namespace fs = std::filesystem;
using namespace engine;

// The test's finger: events queued here reach Input at the start of the next frame.
using PointerFeed = testsupport::TestFinger;

inline fs::path SourceAssets() { return fs::path(LIFTLOAD_SOURCE_DIR) / "assets"; }

// Contrast of two colours as WCAG 2 defines it: (L1 + 0.05) / (L2 + 0.05) of their relative
// luminances, the lighter over the darker; 1 for equal colours, 21 for black on white.
inline double RelativeLuminance(const Color& c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
inline double Contrast(const Color& a, const Color& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a text reads: its letters against what lies right around them. A text with an opaque
// outline at least 3 units wide is read against its outline, which rims every letter; any
// other against the images it sits on, blended over `base` (what shows behind the canvas).
struct TextReading {
    std::string path;
    std::string text;
    double onFace = 0.;     // the letters against the faces behind them
    double onOutline = 0.;  // against their outline, when they have one that counts
    double Ratio() const { return onOutline > 0. ? onOutline : onFace; }
};

inline std::vector<TextReading> ReadTexts(GameObject& root, const Color& base) {
    std::vector<TextReading> out;
    for (Text* t : root.GetAllInChildren<Text>()) {
        if (!t->gameObject().activeInHierarchy() || t->text.empty()) continue;
        std::vector<Image*> behind;  // innermost first
        std::string path = t->gameObject().name;
        for (Transform* p = t->transform().parent(); p; p = p->parent()) {
            if (Image* img = p->gameObject().Get<Image>()) behind.push_back(img);
            path = p->gameObject().name + "/" + path;
            if (p == &root.transform()) break;
        }
        Color face = base;
        for (auto it = behind.rbegin(); it != behind.rend(); ++it) face = Color::LerpUnclamped(face, (*it)->color, (*it)->color.a);
        face.a = 1.f;
        TextReading r{path, t->text, Contrast(Color::LerpUnclamped(face, t->color, t->color.a), face), 0.};
        if (t->outlineWidth >= 3.f && t->outlineColor.a >= 0.99f) r.onOutline = Contrast(t->color, t->outlineColor);
        out.push_back(r);
    }
    return out;
}

// Every text read as above reaches `minimum`; each reading is also kept as a property of the
// test (in --gtest_output=xml), so the figures can be listed.
inline void ExpectReadable(const std::vector<TextReading>& readings, double minimum = 4.5) {
    for (const TextReading& r : readings) {
        char figures[96];
        std::snprintf(figures, sizeof figures, "%.2f on its face, %.2f on its outline", r.onFace, r.onOutline);
        ::testing::Test::RecordProperty(r.path + " \"" + r.text + "\"", figures);
        EXPECT_GE(r.Ratio(), minimum) << r.path << " \"" << r.text << "\": " << figures;
    }
}

struct ContentEnv : gametest::GameEnv {
    PointerFeed* feed = nullptr;

    // Installs the game's content from its own assets, or from the root `makeAssets` builds
    // in the test's data directory.
    explicit ContentEnv(fs::path (*makeAssets)(const fs::path& dir) = nullptr) {
        game::GameEventsHolder::IsFirstOpen = true;
        feed = &engine->AddModule<PointerFeed>();
        engine->AddModule<UiModule>();
        content::Install(*engine, (makeAssets ? makeAssets(dir) : SourceAssets()).string());
    }
    ~ContentEnv() { Resources::Clear(); }

    void Frames(int n) { engine->RunFrames(n); }
    Scene& Active() { return engine->ActiveScene(); }

    // A tap (down, then up a frame later) at a screen point.
    void Tap(Vector2 screen) {
        feed->Add(InputEvent::Kind::PointerDown, screen);
        Frames(1);
        feed->Add(InputEvent::Kind::PointerUp, screen);
        Frames(1);
    }
    // The screen point at the middle of an element, as it is laid out and drawn now.
    static Vector2 ScreenPoint(const GameObject& element) {
        Canvas* canvas = Canvas::Of(element);
        EXPECT_NE(canvas, nullptr) << element.name << " is not on a canvas";
        if (!canvas) return {};
        canvas->UpdateLayout();
        auto p = canvas->LocalToScreen(element.transform());
        EXPECT_TRUE(p.has_value()) << element.name;
        return p.value_or(Vector2{});
    }
    void TapOn(const GameObject& element) { Tap(ScreenPoint(element)); }
    // An element by path below the screen's newest popup ("Window/Card/PlayButton").
    GameObject* InTopPopup(std::string_view path) {
        game::Popup* top = game::GameScreen::Instance ? game::GameScreen::Instance->TopPopup() : nullptr;
        return top ? top->gameObject().Find(path) : nullptr;
    }
};

// The game objects a level needs, for a game scene that has none of its own yet: the level
// builder, the two states, the controller; the scene's launch button is bound to the
// preparation state as the game binds it.
struct LevelObjects {
    game::GameLogic* logic = nullptr;
    game::GameEventsHolder* events = nullptr;
    game::PreparationState* preparation = nullptr;
    game::FlightState* flight = nullptr;
};
inline LevelObjects BuildLevelObjects(Scene& s) {
    LevelObjects o;
    s.Create("Level").Add<game::LevelLogic>();
    GameObject& states = s.Create("States");
    o.preparation = &states.CreateChild("Preparation").Add<game::PreparationState>();
    o.flight = &states.CreateChild("Flight").Add<game::FlightState>();
    game::GameStateTransition launch;
    launch._nextState = o.flight;
    o.preparation->_transitions.push_back(launch);
    GameObject& game = s.Create("Game");
    o.events = &game.Add<game::GameEventsHolder>();
    auto& handler = game.Add<game::GameStateHandler>();
    handler._startingState = o.preparation;
    o.logic = &game.Add<game::GameLogic>();
    o.logic->_events = o.events;
    o.logic->_states = &handler;
    if (auto* button = s.FindObjectOfType<game::StartGameButton>(true)) content::BindLaunchButton(*button, *o.preparation);
    return o;
}

// The game's assets with a level list of its own (two main levels, no tutorial), over a small
// game scene: the screen's interface as the game builds it and the level's game objects.
struct LevelEnv : ContentEnv, LevelObjects {
    content::ScreenInterface hud;

    static fs::path Assets(const fs::path& dir) {
        const fs::path root = dir / "assets";
        fs::create_directories(root / "Configs");
        fs::create_directories(root / "Levels");
        for (const char* folder : {"fonts", "sounds", "Skins", "Store", "Scenery"}) fs::create_directory_symlink(SourceAssets() / folder, root / folder);
        for (const auto& f : fs::directory_iterator(SourceAssets() / "Configs"))
            if (f.path().filename() != "LevelsConfig.json") fs::create_symlink(f.path(), root / "Configs" / f.path().filename());
        for (const char* level : {"A", "B"})
            std::ofstream(root / "Levels" / (std::string(level) + ".json")) << R"({"$type": "LevelInfo"})";
        std::ofstream(root / "Configs/LevelsConfig.json")
            << R"({"$type": "LevelsConfig", "main": ["Levels/A", "Levels/B"], "tutorial": []})";
        return root;
    }

    LevelEnv() : ContentEnv(&Assets) {
        engine->RegisterScene(1, "Game", [this](Scene& s) {
            hud = content::BuildScreenInterface(s);
            static_cast<LevelObjects&>(*this) = BuildLevelObjects(s);
        });
        engine->LoadSceneNow(1);
    }

    game::Popup* Top() { return game::GameScreen::Instance->TopPopup(); }
    size_t OpenCount() { return game::GameScreen::Instance->OpenCount(); }
    // Lets an opening or closing popup finish its animation.
    void Settle() { Frames(30); }
    // Taps a button of the newest popup, by its path below the popup's card.
    void Press(std::string_view button) {
        GameObject* b = InTopPopup(std::string("Window/Card/") + std::string(button));
        ASSERT_NE(b, nullptr) << "no " << button << " on the top popup";
        TapOn(*b);
    }
    // Up to a running level: the start popup opens and its PLAY button is tapped.
    void StartLevel() {
        Settle();
        ASSERT_NE(dynamic_cast<game::StartGamePopup*>(Top()), nullptr);
        Press("PlayButton");
        Settle();
        ASSERT_TRUE(events->IsStarted);
    }
};

}  // namespace boottest
