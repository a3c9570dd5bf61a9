// The level loop end to end, in-process: a small game scene with the controller, the state
// machine, the screen and bare popups, over a level list written for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "content/SoundContent.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioModule.h"
#include "game/camera/GameView.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/Progress.h"
#include "game/services/VantrelIntegration.h"
#include "game/skins/LockedHandlers.h"
#include "game/skins/SkinHandlers.h"
#include "game/skins/UnlockManager.h"
#include "game/sound/SoundFx.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/GamePopups.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
// Keeps every view the controller shows, in order.
struct RecordingView : GameView {
    // Each entry is a copy of the parameters passed to SetVisual, so tests can compare views after
    // the scene has moved on to another level. The string argument is dropped.
    std::vector<GameViewParameters> shown;
    void SetVisual(const GameViewParameters& parameters, std::string_view) override { shown.push_back(parameters); }
};

// A complete game in a temporary asset folder. The constructor writes the level list and
// configurations, registers popups and sounds, then loads scene 1, whose builder fills `logic`,
// `events` and `view`. Those pointers refer to components of that scene and are of no use once
// their objects are destroyed. `log` collects the controller's events in the order they are
// raised.
struct LoopEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    GameLogic* logic = nullptr;
    GameEventsHolder* events = nullptr;
    RecordingView* view = nullptr;
    std::vector<std::string> log;
    SoundConfig sounds;  // "Win" and "Lose" only, so the effects alive tell which was played

    // `skins`: the unlock configuration's list; none by default, as the game ships today.
    // `views[i]`, where given, is the view of main level i.
    explicit LoopEnv(int tutorials = 2, int mains = 5, bool random = false,
                     nlohmann::json skins = nlohmann::json::array(), std::vector<nlohmann::json> views = {}) {
        std::filesystem::create_directories(root / "Configs");
        std::filesystem::create_directories(root / "Levels");
        nlohmann::json levels = {{"$type", "LevelsConfig"}, {"randomLevel", random}, {"main", nlohmann::json::array()},
                                 {"tutorial", nlohmann::json::array()}};
        // The list names a level without its extension while the file on disk has it: with two
        // tutorials, T0.json and T1.json are written and "Levels/T0" and "Levels/T1" are listed.
        for (int i = 0; i < tutorials; ++i) {
            std::ofstream(root / ("Levels/T" + std::to_string(i) + ".json")) << R"({"$type": "LevelInfo", "isTutorial": true})";
            levels["tutorial"].push_back("Levels/T" + std::to_string(i));
        }
        for (int i = 0; i < mains; ++i) {
            nlohmann::json level = {{"$type", "LevelInfo"}};
            // A level beyond the end of `views` gets no "view" key at all. With one view and two
            // main levels, M0 carries it and M1 is left to the defaults.
            if (i < static_cast<int>(views.size())) level["view"] = views[i];
            std::ofstream(root / ("Levels/M" + std::to_string(i) + ".json")) << level.dump();
            levels["main"].push_back("Levels/M" + std::to_string(i));
        }
        std::ofstream(root / "Configs/LevelsConfig.json") << levels.dump();
        std::ofstream(root / "Configs/GameConfig.json") << R"({"$type": "GameConfig"})";
        std::ofstream(root / "Configs/PopupsConfig.json")
            << R"({"$type": "PopupsConfig", "Popups": ["StartGamePopup", "WinPopup", "LosePopup", "PausePopup", "SettingsPopup", "UnlockPopup"]})";
        std::ofstream(root / "Configs/UnlockConfig.json") << nlohmann::json{{"$type", "UnlockConfig"}, {"Skins", skins}}.dump();
        // The real sounds are linked into the temporary root, so the clip names below resolve to
        // the game's own files without copying them.
        std::filesystem::create_directory_symlink(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets/sounds", root / "sounds");
        // Key and clip share one name, which lets Playing() identify an effect by its clip alone.
        for (const char* name : {"Win", "Lose"}) {
            SoundContainer c;
            c.Key = name;
            c.clips.emplace_back(name);
            sounds.SoundsList.push_back(std::move(c));
        }
        AudioServerDef audioDef;
        audioDef.headless = true;
        audioDef.sampleRate = 8000;
        engine->AddModule<AudioModule>(audioDef);
        content::RegisterSoundTemplates(*engine);
        // The resource root and cache are static and shared by all environments in the process.
        // The root has to point at the new folder before anything is loaded, and clearing the
        // cache keeps a same-named level of an earlier environment, such as Levels/M0, from being
        // served here.
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        // The template names must match the entries of PopupsConfig.json written above. Each
        // template adds just the popup component, without any layout.
        engine->RegisterTemplate("StartGamePopup", [](GameObject& r) { r.Add<StartGamePopup>(); });
        engine->RegisterTemplate("WinPopup", [](GameObject& r) { r.Add<WinPopup>(); });
        engine->RegisterTemplate("LosePopup", [](GameObject& r) { r.Add<LosePopup>(); });
        engine->RegisterTemplate("PausePopup", [](GameObject& r) { r.Add<PausePopup>(); });
        engine->RegisterTemplate("SettingsPopup", [](GameObject& r) { r.Add<SettingsPopup>(); });
        engine->RegisterTemplate("UnlockPopup", [](GameObject& r) { r.Add<UnlockPopup>(); });

        engine->RegisterScene(1, "Game", [this](Scene& s) {
            s.Create("Services").Add<VantrelIntegration>();
            GameObject& sound = s.Create("Sound");
            // The object stays inactive until the collections and the effect template are set, so
            // the sound system does not become active half configured.
            sound.SetActive(false);
            auto& system = sound.Add<SoundSystem>();
            system._collections = {&sounds};
            system._soundFxTemplate = content::kSoundFxTemplate;
            sound.SetActive(true);
            GameObject& skinsObject = s.Create("Skins");
            skinsObject.Add<PlayerSkinHandler>();
            skinsObject.Add<RocketSkinHandler>();
            skinsObject.Add<UnlockManager>();
            s.Create("Screen").Add<GameScreen>();
            s.Create("Level").Add<LevelLogic>();
            GameObject& states = s.Create("States");
            auto& prep = states.CreateChild("Preparation").Add<PreparationState>();
            auto& flight = states.CreateChild("Flight").Add<FlightState>();
            // The single transition leads from preparation to flight. Flight gets none of its own.
            GameStateTransition t;
            t._nextState = &flight;
            prep._transitions.push_back(t);
            GameObject& game = s.Create("Game");
            auto& holder = game.Add<GameEventsHolder>();
            auto& handler = game.Add<GameStateHandler>();
            handler._startingState = &prep;
            auto& l = game.Add<GameLogic>();
            l._events = &holder;
            l._states = &handler;
            l._view = view = &game.Add<RecordingView>();
            logic = &l;
            events = &holder;
            // Subscribing while the scene is built means the log also holds the events of the
            // first preparation, which is why tests clear it before checking a sequence. The
            // handler captures the name by value because the string ends with its loop pass.
            for (const char* name : {"Preparing", "Started", "Victory", "Defeat", "Ended"}) {
                std::string n = name;
                Event<>* e = n == "Preparing" ? &holder.Preparing
                             : n == "Started" ? &holder.Started
                             : n == "Victory" ? &holder.Victory
                             : n == "Defeat"  ? &holder.Defeat
                                              : &holder.Ended;
                e->Subscribe([this, n] { log.push_back(n); });
            }
        });
        // This flag is static and would keep the value left by an earlier test, so it is set back
        // before the scene loads.
        GameEventsHolder::IsFirstOpen = true;
        engine->LoadSceneNow(1);
    }
    ~LoopEnv() { Resources::Clear(); }

    Popup* Top() { return GameScreen::Instance->TopPopup(); }
    void Frames(int n) { engine->RunFrames(n); }
    // Closes the popup on top and lets the close finish.
    void CloseTop() {
        // A failed ASSERT in a helper returns from the helper only, and the calling test carries
        // on. Here it also keeps a null popup from being dereferenced.
        ASSERT_NE(Top(), nullptr);
        Top()->Close();
        Frames(2);
    }
    // Brings a prepared level to the running state. It relies on the start popup being the one on
    // top, since closing that popup is what starts the level, and verdicts given earlier are
    // ignored.
    void StartLevel() {
        Frames(2);  // the start popup opens a frame after the first frame's Restart
        ASSERT_NE(Top(), nullptr);
        ASSERT_NE(dynamic_cast<StartGamePopup*>(Top()), nullptr);
        CloseTop();
        ASSERT_TRUE(events->IsStarted);
    }
    // Wins the running level and waits for the win popup: three seconds at 60 frames a second is
    // 180 frames, and two more let the popup open. Closing it moves on to the next preparation, so
    // StartLevel can follow directly.
    void WinAndGoOn() {
        logic->LevelWin();
        Frames(3 * 60 + 2);
        ASSERT_NE(dynamic_cast<WinPopup*>(Top()), nullptr);
        CloseTop();
    }
    // The sounds playing now, by clip.
    std::vector<std::string> Playing() {
        std::vector<std::string> out;
        for (SoundFx* fx : engine->ActiveScene().FindObjectsOfType<SoundFx>())
            if (fx->audioSource->isPlaying()) out.push_back(fx->audioSource->clip()->Name());
        return out;
    }
    // Reads the whole file again on each call, one JSON object per line in the order written.
    // Index 0 is therefore the oldest record of this environment and back() the latest.
    std::vector<nlohmann::json> Analytics() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};
}  // namespace

// Two tutorial wins come first, then six main wins over a list of five, so the sixth main level
// has to be number 0 again.
TEST(GameLogicTest, TutorialThenMainLevelsInOrderAndAround) {
    LoopEnv g(2, 5);
    g.StartLevel();
    EXPECT_TRUE(LevelLogic::Info()->isTutorial);
    g.WinAndGoOn();
    EXPECT_EQ(GlobalParameters::LevelNumberTutorial(), 1);
    // The key is already set after the first tutorial win, with the second tutorial still to be
    // played.
    EXPECT_TRUE(Prefs::HasKey("TUTORIAL_COMPLETED"));
    g.StartLevel();
    g.WinAndGoOn();
    EXPECT_EQ(GlobalParameters::LevelNumberTutorial(), 2);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        g.StartLevel();
        // The number has to be read between start and win, because the win advances it.
        seen.push_back(GlobalParameters::LevelNumber());
        g.WinAndGoOn();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(Stats::WinCount(), 8.0);
    EXPECT_EQ(Stats::PlaysCount(), 8.0);
    // This counter does not wrap with the list: it reads 9 after eight wins although there are
    // just five main levels.
    EXPECT_EQ(GlobalParameters::DoubleLevelNumber(), 9.0);
}

TEST(GameLogicTest, EachWinCountsTowardsTheNextSkinWhoseUnlockPopupLeadsToTheWinPopup) {
    // "cap" needs two wins; after it nothing is left to unlock.
    LoopEnv g(0, 3, false,
              {{{"ID", "base"}, {"IsLockedAtStart", false}, {"SkinType", "Player"}, {"levelsToUnlock", 1}},
               {{"ID", "cap"}, {"IsLockedAtStart", true}, {"SkinType", "Player"}, {"levelsToUnlock", 2}}});
    struct Step {
        bool unlockPopup;  // and with it the "Win" sound
        const char* countWhileShown;
    };
    // Win 1 brings the count to 1 of 2 and shows the progress. Win 2 reaches 2, unlocks "cap" and
    // sets the count back to 0. Win 3 finds nothing locked, so the win popup comes straight away,
    // yet the count still rises to 1.
    const Step steps[] = {{true, "1"}, {true, "0"}, {false, "1"}};
    for (const Step& step : steps) {
        g.StartLevel();
        g.logic->LevelWin();
        g.Frames(3 * 60 + 2);
        auto playing = g.Playing();
        EXPECT_EQ(std::count(playing.begin(), playing.end(), "Win"), step.unlockPopup ? 1 : 0);
        EXPECT_EQ(Prefs::GetString("WinCountSinceLastUnlock"), step.countWhileShown);
        if (step.unlockPopup) {
            ASSERT_NE(dynamic_cast<UnlockPopup*>(g.Top()), nullptr);
            EXPECT_EQ(GameScreen::Instance->OpenCount(), 1u);
            // The unlock popup needs about two seconds to close, 120 frames, with five spare for
            // the win popup to take its place. Both checks of the open count expect 1, so the two
            // popups must not be stacked.
            g.Frames(2 * 60 + 5);  // it closes itself
        }
        ASSERT_NE(dynamic_cast<WinPopup*>(g.Top()), nullptr);
        EXPECT_EQ(GameScreen::Instance->OpenCount(), 1u);
        g.CloseTop();
    }
    EXPECT_EQ(Prefs::GetString("cap_locked"), "False");
    // Unlocking also selects the skin, without any call from the test.
    EXPECT_EQ(Prefs::GetString("Selected_PlayerSkin_ID"), "cap");
    EXPECT_EQ(Stats::PlaysCount(), 3.0);
    auto unlocks = g.Analytics();
    auto n = std::count_if(unlocks.begin(), unlocks.end(), [](const nlohmann::json& j) { return j["event"] == "skin_unlock"; });
    // The unlock popup was shown twice, but the event belongs to the actual unlock, which happened
    // once.
    EXPECT_EQ(n, 1);
}

TEST(GameLogicTest, EachWonLevelIsOneStepTowardsTheNextThemeAndAFailIsNone) {
    LoopEnv g;
    StoreVisualData shown, next;
    shown.id = "shown";
    next.id = "next";
    for (StoreVisualData* t : {&shown, &next}) {
        t->lockType = LockType::LevelProgressCountNotStore;
        // A price of 3 is more than the single win counted here, so `next` stays locked and its
        // progress remains readable as 1. `shown` is not locked at the start, which leaves `next`
        // as the theme to advance.
        t->priceValue = 3;
    }
    next.isStartLocked = true;
    StoreBaseHandler::AddContainerVisual(&shown);
    StoreBaseHandler::AddContainerVisual(&next);
    g.StartLevel();
    g.logic->LevelWin();
    g.logic->LevelWin();  // the same level: one step
    EXPECT_EQ(next.Progress(), 1);
    g.Frames(3 * 60 + 2);
    g.CloseTop();
    g.StartLevel();
    g.logic->LevelFail();
    EXPECT_EQ(next.Progress(), 1);
}

TEST(GameLogicTest, VerdictsRaiseTheirEventsWaitThreeSecondsAndCountOnce) {
    LoopEnv g;
    g.logic->LevelWin();  // before the start popup closed: ignored
    g.StartLevel();
    // Drops the events of preparation and start, leaving just what the verdicts raise.
    g.log.clear();
    g.logic->LevelWin();
    g.logic->LevelFail();  // a second verdict: ignored
    EXPECT_EQ(g.log, (std::vector<std::string>{"Victory", "Ended"}));
    EXPECT_EQ(Stats::WinCount(), 1.0);
    // The wait is bracketed: after 178 frames nothing may be open, and four frames later, at 182,
    // the win popup must be there.
    g.Frames(3 * 60 - 2);
    EXPECT_EQ(GameScreen::Instance->OpenCount(), 0u);
    g.Frames(4);
    EXPECT_NE(dynamic_cast<WinPopup*>(g.Top()), nullptr);
    auto a = g.Analytics();
    // Two records in all prove that neither the early win nor the late fail reported anything.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["event"], "level_start");
    EXPECT_EQ(a[0]["level_id"], "0");
    EXPECT_EQ(a[1]["event"], "level_finished");
    // The win record carries the number after the win, one past that of the start record. A fail
    // leaves the number alone, so its record repeats the level's own.
    EXPECT_EQ(a[1]["level_id"], "1");
    EXPECT_EQ(a[1]["result"], "win");
}

TEST(GameLogicTest, AFailReportsTheSecondsComponentAndRestartsTheSameLevel) {
    LoopEnv g(0, 3);
    g.StartLevel();
    EXPECT_EQ(GlobalParameters::AttemptCount(), 1);
    // 75 seconds of play at 60 frames a second, chosen to exceed a minute so that total seconds
    // and the seconds component differ.
    g.Frames(75 * 60);
    g.logic->LevelFail();
    auto a = g.Analytics();
    EXPECT_EQ(a.back()["result"], "lose");
    EXPECT_EQ(a.back()["level_id"], "0");
    EXPECT_EQ(a.back()["playTime"], 15);  // 1 min 15 s: the seconds component
    g.Frames(3 * 60 + 2);
    EXPECT_NE(dynamic_cast<LosePopup*>(g.Top()), nullptr);
    g.CloseTop();
    EXPECT_EQ(GlobalParameters::LevelNumber(), 0);
    // Closing the lose popup already prepares the retry, so the second attempt is counted before
    // the start popup is closed.
    EXPECT_EQ(GlobalParameters::AttemptCount(), 2);
    g.StartLevel();
    g.WinAndGoOn();  // the next level's counter starts again
    EXPECT_EQ(GlobalParameters::LevelNumber(), 1);
    EXPECT_EQ(GlobalParameters::AttemptCount(), 1);
}

TEST(GameLogicTest, RestartOfARunningLevelEndsItAndCancelsAPendingVerdictWait) {
    LoopEnv g;
    g.StartLevel();
    g.log.clear();
    g.logic->Restart();  // e.g. the pause popup's Home
    // Restarting a running level raises Ended before Preparing, and neither Victory nor Defeat, so
    // it counts as no verdict.
    EXPECT_EQ(g.log, (std::vector<std::string>{"Ended", "Preparing"}));
    EXPECT_FALSE(g.events->IsStarted);
    g.StartLevel();
    g.logic->LevelFail();
    g.Frames(60);
    g.logic->Restart();  // during the three-second wait
    g.Frames(2);
    ASSERT_NE(dynamic_cast<StartGamePopup*>(g.Top()), nullptr);
    g.CloseTop();
    // The wait had 120 of its 180 frames left at the restart. Running 240 more would bring up the
    // lose popup if the old wait had survived.
    g.Frames(4 * 60);
    EXPECT_EQ(GameScreen::Instance->OpenCount(), 0u);  // no stale lose popup in the new attempt
    EXPECT_TRUE(g.events->IsStarted);
}

TEST(GameLogicTest, PauseTogglesAndOpensThePopupOnce) {
    LoopEnv g;
    g.StartLevel();
    // The first call pauses and opens the popup, the second clears the flag again. The popup stays
    // open and no second one is added.
    g.logic->SetPause();
    g.logic->SetPause();
    g.Frames(2);
    EXPECT_FALSE(g.events->IsPaused);
    EXPECT_EQ(GameScreen::Instance->OpenCount(), 1u);
    EXPECT_NE(dynamic_cast<PausePopup*>(g.Top()), nullptr);
}

TEST(GameLogicTest, RandomLevelsNeverRepeatAndOneLevelStaysPut) {
    {
        LoopEnv g(0, 4, true);
        // Twelve rounds make a lucky pass unlikely: if each of the four levels could be drawn
        // freely, no repeat in twelve draws would happen about 3 times in 100, (3/4)^12.
        for (int i = 0; i < 12; ++i) {
            g.StartLevel();
            int before = GlobalParameters::LevelNumber();
            g.WinAndGoOn();
            EXPECT_NE(GlobalParameters::LevelNumber(), before);
        }
    }
    {
        LoopEnv g(0, 1, true);
        g.StartLevel();
        g.WinAndGoOn();  // would loop for ever drawing a different level
        EXPECT_EQ(GlobalParameters::LevelNumber(), 0);
    }
}

TEST(GameLogicTest, EmptyMainListIsReportedAndTheFlowGoesOn) {
    // The capture starts before the environment so that an error logged while the scene loads is
    // caught too.
    LogCapture log;
    LoopEnv g(1, 0);
    // The one tutorial level keeps the game playable, and the checks inside StartLevel confirm
    // that the level really starts despite the error.
    g.StartLevel();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Levels not found"));
}

TEST(LevelStateTest, AnswersNoLevelWithoutAControllerAndFollowsTheOneThatLives) {
    {
        gametest::GameEnv bare;  // no controller: every question reads "no level", verdicts do nothing
        EXPECT_EQ(LevelState::Events(), nullptr);
        EXPECT_FALSE(LevelState::IsStarted());
        EXPECT_FALSE(LevelState::IsPlaying());
        EXPECT_FALSE(LevelState::IsPaused());
        LevelState::Win();
        LevelState::Fail();
        struct NoEventsYet : ILevelController {  // a controller whose builder has not set its events
            GameEventsHolder* LevelEvents() const override { return nullptr; }
            void LevelWin() override { ++verdicts; }
            void LevelFail(FailCause) override { ++verdicts; }
            // Counts wins and fails together, so the test sees that a verdict arrived, not which
            // one.
            int verdicts = 0;
        } early;
        LevelState::SetController(&early);
        EXPECT_EQ(LevelState::Events(), nullptr);
        EXPECT_FALSE(LevelState::IsStarted());
        // Verdicts are passed on even while the controller has no events to offer.
        LevelState::Fail();
        EXPECT_EQ(early.verdicts, 1);
        NoEventsYet other;
        // Clearing compares the controller's identity, so an old controller that goes away late
        // cannot unregister its successor.
        LevelState::ClearController(&other);  // not the registered one: changes nothing
        LevelState::Win();
        EXPECT_EQ(early.verdicts, 2);
        // `early` ends with this block, and the static registration would otherwise keep a pointer
        // to it.
        LevelState::ClearController(&early);
    }
    LoopEnv g;
    // The test registers nothing here: GameLogic has made itself the controller while the scene
    // was set up.
    EXPECT_EQ(LevelState::Events(), g.events);
    EXPECT_FALSE(LevelState::IsStarted());
    g.StartLevel();
    EXPECT_TRUE(LevelState::IsStarted());
    EXPECT_TRUE(LevelState::IsPlaying());
    g.logic->SetPause();
    EXPECT_TRUE(LevelState::IsPaused());
    EXPECT_FALSE(LevelState::IsPlaying());
    g.logic->SetPause();
    g.log.clear();
    LevelState::Fail();
    EXPECT_EQ(g.log, (std::vector<std::string>{"Defeat", "Ended"}));
    EXPECT_FALSE(LevelState::IsStarted());
    Destroy(&g.logic->gameObject());
    // Destruction is completed by the frame, after which `g.logic` must no longer be used.
    g.Frames(1);
    EXPECT_EQ(LevelState::Events(), nullptr);
    LevelState::Win();  // the controller is gone: nothing to follow
}

// Every preparation shows the prepared level's view once: the first level's own sky and fog,
// then the same again for its retry, then the defaults of a level asset that has none.
TEST(GameLogicTest, EachPreparationShowsThePreparedLevelsViewOnce) {
    nlohmann::json dusk = {
        {"Sky", {{"colors", {{{"name", "_TopColor"}, {"startColor", "#FF8000"}, {"endColor", "#000010"}, {"distance", 6}}}}}},
        {"Fog", {{"enabled", true}, {"color", "#102030"}, {"startDistance", 4}, {"endDistance", 40}}}};
    LoopEnv g(0, 2, false, nlohmann::json::array(), {dusk});
    // Compares the values parsed from the JSON exactly, with the same hex colours built in code.
    auto isDusk = [](const GameViewParameters& v) {
        return v.Sky().colors.size() == 1 && v.Sky().colors[0].name == "_TopColor" &&
               v.Sky().colors[0].startColor == Color::Hex(0xff8000) && v.Sky().colors[0].distance == 6.f &&
               v.Fog().enabled && v.Fog().color == Color::Hex(0x102030) && v.Fog().startDistance == 4.f &&
               v.Fog().endDistance == 40.f;
    };
    g.StartLevel();
    ASSERT_EQ(g.view->shown.size(), 1u);
    EXPECT_TRUE(isDusk(g.view->shown[0]));
    g.logic->LevelFail();
    g.Frames(3 * 60 + 2);
    ASSERT_NE(dynamic_cast<LosePopup*>(g.Top()), nullptr);
    g.CloseTop();  // the retry prepares the same level again
    g.StartLevel();
    ASSERT_EQ(g.view->shown.size(), 2u);
    EXPECT_TRUE(isDusk(g.view->shown[1]));
    g.WinAndGoOn();
    g.StartLevel();
    ASSERT_EQ(g.view->shown.size(), 3u);
    const GameViewParameters& plain = g.view->shown[2];
    // Comparing with a default-constructed object instead of literals keeps the test valid when
    // the defaults change.
    const GameViewParameters defaults;
    EXPECT_EQ(plain.Sky().enabled, defaults.Sky().enabled);
    EXPECT_TRUE(plain.Sky().colors.empty());
    EXPECT_FALSE(plain.Fog().enabled);
    EXPECT_EQ(plain.Fog().color, defaults.Fog().color);
    EXPECT_EQ(plain.Fog().startDistance, defaults.Fog().startDistance);
    EXPECT_EQ(plain.Fog().endDistance, defaults.Fog().endDistance);
}
