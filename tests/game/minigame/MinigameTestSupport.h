/*
 * Writes the configs to disk, wires the state flow and the minigame's components by hand, and runs
 * one frame, after which a test drives everything through a few helpers. A tap goes from the
 * finger through the engine's input to the minigame, which runs the command of the zone under the
 * arrow; the command notes its name, then passes on fuel and progress, and the progress ends up in
 * the recorded bar values. Fly() has to come before taps meant to count, since entering the flight
 * state is what activates the minigame.
 */
#pragma once
// A running level with the fuel minigame on a screen canvas, over configs written for the
// test, and a finger the test moves. There is no screen of popups, so the level starts in the
// first frame; the flight state's entry and exit are bound to the minigame as the game scene
// binds them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TestFinger.h"
#include "engine/assets/AssetReader.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiModule.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/minigame/FuelMinigame.h"
#include "game/rocket/Rocket.h"
#include "tests/game/GameTestSupport.h"

namespace minigametest {

using namespace game;
using nlohmann::json;

// A zone command that notes its zone's name when it runs, then does what every command does.
class NamedCommand : public MinigameCommandBase {
public:
    std::string _name;
    // Static because the commands are created while the configuration loads and a test holds no
    // pointer to them. PerEngine is used since a plain static would carry names from one test into
    // the next in the same process.
    static std::vector<std::string>& Ran() {
        static engine::PerEngine<std::vector<std::string>> ran;
        return ran.Get();
    }
    void Execute() override {
        Ran().push_back(_name);
        AddFuel();
        UpdateProgress();
    }
    template <class V>
    void Fields(V& v) {
        // The base lists its own fields first, so _fuel and _progress are read from the same JSON
        // object as _name.
        MinigameCommandBase::Fields(v);
        v("_name", _name);
    }
};

// Shows nothing; keeps every value it was asked to draw.
class RecordingVisualizer : public ProgressVisualizerBase {
public:
    std::vector<float> drawn;
    // Stores the value after PrepareValue, not the raw argument. Activation draws a 0 too, so a
    // test that counts hits clears the list after Fly().
    void UpdateFilling(float value) override { drawn.push_back(PrepareValue(value)); }
};

// Flying has no effect here; the rocket exists so that LevelLogic has one whose tank the commands
// can fill.
class TestRocket : public RocketBase {
public:
    void StartFly() override {}
    void StopFly() override {}
};

// The test's finger: events queued here reach Input at the start of the next frame.
using Finger = testsupport::TestFinger;

// With the defaults a hit adds one step of progress and leaves the tank alone. The nested pairs
// each begin with a string, which makes nlohmann build objects from them and not arrays.
inline json Zone(float value, const std::string& name, float progress = 1.f, float fuel = 0.f) {
    return {{"rangeValue", value},
            {"rangeColor", "#44CC66"},
            {"command", {{"$type", "NamedCommand"}, {"_name", name}, {"_fuel", fuel}, {"_progress", progress}}}};
}

struct Options {
    int hitsToWin = 5;
    float restartTime = 0.5f;
    // One swing of 1 timer-second at speed 1: 60 frames.
    json curve = json::array({json::array({0, 1, 0, 0}), json::array({1, 1, 0, 0})});
    // Widest first, and where zones overlap the narrower one gets the hit: in the flow tests 10
    // and 175 degrees run "narrow", 40 runs "middle".
    json zones = json::array({Zone(0.5f, "wide"), Zone(0.3f, "middle"), Zone(0.1f, "narrow")});
    float flightDelay = 0.05f;
    int targetFrameRate = 60;
};

// The pointers borrow components that belong to the engine's objects. Both modules are added by
// the member initialisers, so they are present before the constructor's body builds any interface.
struct MinigameEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    Finger& finger = engine->AddModule<Finger>();
    UiModule& ui = engine->AddModule<UiModule>();
    GameLogic* logic = nullptr;
    GameEventsHolder* events = nullptr;
    GameStateHandler* states = nullptr;
    FlightState* flight = nullptr;
    Canvas* canvas = nullptr;
    FuelMinigame* minigame = nullptr;
    Pendulum* pendulum = nullptr;
    RangeHandler* ranges = nullptr;
    FuelMinigameProgress* progress = nullptr;
    RecordingVisualizer* bar = nullptr;
    SemicircleWithArrowVisualizer* needle = nullptr;
    Transform* arrow = nullptr;
    TestRocket* rocket = nullptr;
    FuelStorage* tank = nullptr;

    explicit MinigameEnv(const Options& o = {}) {
        WriteConfigs(o);
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        // Has to precede the first load of the configuration, whose zones name this type in
        // "$type".
        PolyTypes<MinigameCommandBase>::Register<NamedCommand>("NamedCommand");
        engine->RegisterTemplate("TestZone", [](GameObject& r) {
            r.Add<RectTransform>(RectDef::Stretch());
            auto& zone = r.Add<RangeElement>();
            zone._leftImage = &ui::CreateImage(r.transform(), "Left", RectDef::Stretch());
            zone._rightImage = &ui::CreateImage(r.transform(), "Right", RectDef::Stretch());
        });
        BuildFlow(o);
        BuildMinigame();
        engine->Frame();  // Restart: no screen, so the level starts at once
    }
    // Runs before the members and the base are destroyed, and keeps this test's configs from
    // reaching the next one.
    ~MinigameEnv() { Resources::Clear(); }

    void WriteConfigs(const Options& o) {
        std::filesystem::create_directories(root / "Configs");
        std::filesystem::create_directories(root / "Levels");
        json game = {{"$type", "GameConfig"},
                     {"targetFrameRate", o.targetFrameRate},
                     {"fuelMinigame",
                      {{"restartTime", o.restartTime}, {"pendulumCurve", o.curve}, {"bar", {{"barElements", o.zones}}}}}};
        std::ofstream(root / "Configs/GameConfig.json") << game.dump();
        std::ofstream(root / "Levels/L0.json") << json{{"$type", "LevelInfo"}, {"hitsToWin", o.hitsToWin}}.dump();
        std::ofstream(root / "Configs/LevelsConfig.json")
            << R"({"$type": "LevelsConfig", "main": ["Levels/L0"], "tutorial": []})";
    }

    void BuildFlow(const Options& o) {
        GameObject& flow = engine->CreateObject("Flow");
        // Kept inactive while it is wired, so that _events, _states and _startingState are filled
        // in by the time the object is activated at the end.
        flow.SetActive(false);
        flow.Add<LevelLogic>();
        auto& prep = flow.CreateChild("Preparation").Add<PreparationState>();
        flight = &flow.CreateChild("Flight").Add<FlightState>();
        flight->_delay = o.flightDelay;
        GameStateTransition t;
        t._nextState = flight;
        prep._transitions.push_back(t);
        events = &flow.Add<GameEventsHolder>();
        states = &flow.Add<GameStateHandler>();
        states->_startingState = &prep;
        logic = &flow.Add<GameLogic>();
        logic->_events = events;
        logic->_states = states;
        flow.SetActive(true);
    }

    void BuildMinigame() {
        canvas = &ui::CreateCanvas("Hud");
        GameObject& root = ui::CreateElement(canvas->transform(), "Minigame", RectDef::Stretch());
        root.SetActive(false);
        GameObject& dial = ui::CreateElement(root.transform(), "Dial", RectDef::Stretch());
        GameObject& zones = ui::CreateElement(dial.transform(), "Zones", RectDef::Stretch());
        arrow = &ui::CreateElement(dial.transform(), "Arrow", RectDef::Centered({0.f, 0.f})).transform();
        // A known starting angle: the pendulum test with a zero-length swing expects to find 90
        // unchanged.
        arrow->SetLocalEulerAngles({0.f, 0.f, 90.f});
        GameObject& barRoot = ui::CreateElement(root.transform(), "Bar", RectDef::Stretch());

        needle = &root.Add<SemicircleWithArrowVisualizer>();
        needle->_arrow = arrow;
        auto dialRoot = std::make_shared<TransformRoot>();
        dialRoot->_root = &dial.transform();
        needle->_rootProvider = dialRoot;
        bar = &root.Add<RecordingVisualizer>();
        auto barProvider = std::make_shared<TransformRoot>();
        barProvider->_root = &barRoot.transform();
        bar->_rootProvider = barProvider;

        pendulum = &root.Add<Pendulum>();
        pendulum->_visualizer = needle;
        ranges = &root.Add<RangeHandler>();
        ranges->_root = &zones.transform();
        ranges->_rangeTemplate = "TestZone";
        // The same transform the needle turns, so the zone is chosen by the angle on show,
        // including one set by HoldArrowAt().
        ranges->_rotateNode = arrow;
        progress = &root.Add<FuelMinigameProgress>();
        progress->_visualizer = bar;
        minigame = &root.Add<FuelMinigame>();
        minigame->_ranges = ranges;
        minigame->_pendulum = pendulum;
        minigame->_progress = progress;
        // The flight state and the minigame sit on separate objects, so the listener holds a Ref
        // and checks it instead of relying on a bare pointer.
        flight->onEnter.AddPersistentListener([m = Ref<FuelMinigame>(minigame)] {
            if (m) m->Activate();
        });
        flight->onExit.AddPersistentListener([m = Ref<FuelMinigame>(minigame)] {
            if (m) m->Deactivate();
        });
        root.SetActive(true);

        GameObject& r = engine->CreateObject("Rocket");
        rocket = &r.Add<TestRocket>();
        tank = &r.Add<FuelStorage>();
        tank->Init();
        rocket->_fuel = tank;
        // Needs the LevelLogic instance, so BuildFlow() runs before this method.
        LevelLogic::Instance->SetRocket(rocket);
    }

    void Frames(int n) { engine->RunFrames(n); }
    // Launches and waits for the flight state's entry (lift-off delay, then flight delay).
    void Fly() {
        states->TrySetNextState();
        // Twice the delay covers both waits, with 3 frames to spare: 2 x 0.05 x 60 + 3 = 9 frames
        // by default. At 64 frames a second 6.4 is cut to 6, again giving 9.
        Frames(static_cast<int>(2.f * flight->_delay * static_cast<float>(Application::targetFrameRate())) + 3);
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(minigame->IsActive());
    }
    // Press and release get a frame each, so a tap moves the game on by two frames. Tests that
    // count frames include them: 10 frames, a second tap and kRestFrames - 12 more add up to
    // kRestFrames.
    void Tap(Vector2 at = {540.f, 300.f}) {
        finger.Add(InputEvent::Kind::PointerDown, at);
        engine->Frame();
        finger.Add(InputEvent::Kind::PointerUp, at);
        engine->Frame();
    }
    // Puts the arrow at an angle and holds it there (the pendulum stops between taps' rests).
    void HoldArrowAt(float degrees) {
        // Without the pause the next frame's swing would overwrite the angle before the tap is
        // handled. The arrow stays held until a rest ends or something calls Unpause().
        pendulum->Pause();
        arrow->SetLocalEulerAngles({0.f, 0.f, degrees});
    }
    std::vector<std::string>& Ran() { return NamedCommand::Ran(); }
};

}  // namespace minigametest
