/*
 * Checks how ConfigHandler turns JSON assets into shared configuration objects, how it reports bad
 * input, and how VoidEvent listeners register. Most tests write their files into a test folder,
 * point Resources at it and then call a ConfigHandler getter; one reads the shipped assets
 * instead. Resources keeps its root and its loaded assets between calls, so each test has to set
 * the root, clear the cache and register the asset types before the first getter. The event test
 * works on objects alone and needs no files.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/ScriptableEvents.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
// Gives a test its own empty asset folder under the directory of GameEnv.
struct ConfigEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    ConfigEnv() {
        std::filesystem::create_directories(root / "Configs");
        Resources::SetRoot(root);
        // Drops whatever an earlier test loaded; a getter would otherwise return the old object
        // and not read the new file.
        Resources::Clear();
        RegisterGameAssetTypes();
    }
    // Runs before the destructor of GameEnv, so the loaded assets are released while the
    // environment still exists.
    ~ConfigEnv() { Resources::Clear(); }
    // Takes the asset path without its extension, as the getters and level lists use it, and
    // creates missing folders such as Levels. The temporary stream closes at the end of its
    // statement, so the text is on disk when Write returns.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / (path + ".json")) << text;
    }
};

// Returns an empty string if nothing was thrown, so a comparison with an expected message fails in
// that case too.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST(ConfigTest, ShippedConfigsLoadWithTheirDefaults) {
    gametest::GameEnv env;
    Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
    Resources::Clear();
    RegisterGameAssetTypes();
    LogCapture log;
    ASSERT_NE(ConfigHandler::Main(), nullptr);
    EXPECT_EQ(ConfigHandler::Main()->targetFrameRate, 60);
    EXPECT_TRUE(ConfigHandler::Main()->vibration.enabled);
    EXPECT_EQ(ConfigHandler::Main()->control.type, ControlType::Taps);
    EXPECT_NE(ConfigHandler::Levels(), nullptr);
    EXPECT_NE(ConfigHandler::Popups(), nullptr);
    EXPECT_NE(ConfigHandler::Visual(), nullptr);
    EXPECT_NE(ConfigHandler::Unlock(), nullptr);
    // Also guards the shipped files against misspelt fields, since an unknown field logs a
    // warning.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    // Done by hand because this test uses GameEnv, whose derived ConfigEnv would otherwise clear
    // the cache.
    Resources::Clear();
}

TEST(ConfigTest, LoadedOnceAndShared) {
    ConfigEnv env;
    env.Write("Configs/GameConfig", R"({"$type": "GameConfig", "targetFrameRate": 30})");
    GameConfig* a = ConfigHandler::Main();
    // Changes the file after the first load. The second call must still give 30 and the same
    // address, so the file was not read again.
    env.Write("Configs/GameConfig", R"({"$type": "GameConfig", "targetFrameRate": 90})");
    GameConfig* b = ConfigHandler::Main();
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->targetFrameRate, 30);
    a->player.godMode = true;  // the debug window's toggle is seen everywhere
    EXPECT_TRUE(ConfigHandler::Main()->player.godMode);
}

TEST(ConfigTest, MissingOrNonConfigAssetsThrowTheirMessage) {
    ConfigEnv env;
    // No file has been written yet. A missing asset gives the same message as one of the wrong
    // kind, with the class name in it.
    EXPECT_EQ(ErrorOf([] { ConfigHandler::Levels(); }),
              "Имя конфига Main.Configuration.LevelsConfig занято не конфигом");
    // VoidEvent is a known asset type but not a configuration, which is why this throws, while the
    // GameConfig under another configuration's name below gives null.
    env.Write("Configs/UnlockConfig", R"({"$type": "VoidEvent"})");
    EXPECT_EQ(ErrorOf([] { ConfigHandler::Unlock(); }),
              "Имя конфига Main.Configuration.UnlockConfig занято не конфигом");
    // A configuration of another class under the name: none, not an error.
    env.Write("Configs/PopupsConfig", R"({"$type": "GameConfig"})");
    EXPECT_EQ(ConfigHandler::Popups(), nullptr);
}

TEST(ConfigTest, BadValuesNameTheFileTheFieldAndTheExpectation) {
    struct Case {
        const char* json;
        std::vector<const char*> fragments;
    };
    // Each row pairs a faulty file with pieces its message must contain: the file, the path of the
    // field or what was expected there. The last row is cut off in the middle, so only the file
    // name is asked for.
    std::vector<Case> cases = {
        {R"({"$type": "GameConfig", "targetFrameRate": "fast"})", {"GameConfig.json", "$.targetFrameRate", "integer"}},
        {R"({"$type": "GameConfig", "control": {"type": "Tilt"}})", {"GameConfig.json", "$.control.type", "Taps"}},
        {R"({"$type": "GameConfig", "vibration": {"enabled": 3}})", {"$.vibration.enabled", "true or false"}},
        {R"({"targetFrameRate": 60})", {"GameConfig.json", "$type"}},
        {R"({"$type": "GameConfg"})", {"GameConfig.json", "GameConfg"}},
        {R"({"$type": "GameConfig", )", {"GameConfig.json"}},
    };
    for (auto& c : cases) {
        // A new environment for each row, so that nothing loaded for one row can answer for the
        // next.
        ConfigEnv env;
        env.Write("Configs/GameConfig", c.json);
        std::string msg = ErrorOf([] { ConfigHandler::Main(); });
        ASSERT_FALSE(msg.empty()) << c.json;
        for (const char* f : c.fragments) EXPECT_NE(msg.find(f), std::string::npos) << c.json << " -> " << msg;
    }
}

TEST(ConfigTest, OmittedFieldsKeepDefaultsAndUnknownOnesWarn) {
    ConfigEnv env;
    // targetFramerate differs from the real field only in the case of one letter. It counts as
    // unknown, so the value 30 is dropped, the default 60 stays and a warning names the field. The
    // empty control object likewise keeps its defaults.
    env.Write("Configs/GameConfig", R"({"$type": "GameConfig", "targetFramerate": 30, "control": {}})");
    LogCapture log;
    GameConfig* c = ConfigHandler::Main();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->targetFrameRate, 60);
    EXPECT_FLOAT_EQ(c->control.sensetivity, 1.f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "targetFramerate"));
}

TEST(ConfigTest, LevelListsShareTheirLevelAssets) {
    ConfigEnv env;
    env.Write("Levels/One", R"({"$type": "LevelInfo", "hitsToWin": 3})");
    env.Write("Configs/LevelsConfig", R"({"$type": "LevelsConfig", "main": ["Levels/One", "Levels/One"], "tutorial": []})");
    LevelsConfig* l = ConfigHandler::Levels();
    ASSERT_EQ(l->main.size(), 2u);
    // The same path listed twice gives two entries but one object, so a change made through one
    // entry shows in the other.
    EXPECT_EQ(l->main[0].Get(), l->main[1].Get());
    EXPECT_EQ(l->main[0]->hitsToWin, 3);
}

TEST(ConfigTest, LockedSkinsFollowTheStore) {
    ConfigEnv env;
    env.Write("Configs/UnlockConfig", R"({"$type": "UnlockConfig", "Skins": [
        {"ID": "a", "IsLockedAtStart": false}, {"ID": "b", "IsLockedAtStart": true}, {"ID": "c", "IsLockedAtStart": true}]})");
    UnlockConfig* u = ConfigHandler::Unlock();
    auto locked = u->GetLockedSkins();
    // a is open from the start, so b and c remain, in the order of the file.
    ASSERT_EQ(locked.size(), 2u);
    EXPECT_EQ(locked[0]->ID, "b");
    // Index 1 is b. Unlocking writes to the store, and the next GetLockedSkins follows it although
    // IsLockedAtStart is still true for b.
    u->Skins()[1].SetIsLocked(false);
    EXPECT_EQ(Prefs::GetString("b_locked"), "False");
    locked = u->GetLockedSkins();
    ASSERT_EQ(locked.size(), 1u);
    EXPECT_EQ(locked[0]->ID, "c");
}

TEST(ScriptableEventsTest, ListenersFollowActivationAndMayLeaveDuringARaise) {
    gametest::GameEnv env;
    VoidEvent preparing;
    int calls = 0;
    GameObject& go = env.engine->CreateObject("L");
    // Inactive while the listener is set up, because registration happens on activation and needs
    // _gameEvent to be set by then.
    go.SetActive(false);
    auto& l = go.Add<VoidListener>();
    l._gameEvent = &preparing;
    l._response.AddPersistentListener([&](Void) { ++calls; });
    go.SetActive(true);
    go.SetActive(false);
    go.SetActive(true);
    preparing.Invoke();
    EXPECT_EQ(calls, 1);  // once per raise, not once per activation

    GameObject& other = env.engine->CreateObject("Other");
    other.SetActive(false);
    auto& leaver = other.Add<VoidListener>();
    leaver._gameEvent = &preparing;
    // Removes both listeners from the event while it is still being raised, so the raise has to
    // cope with its list shrinking under it.
    leaver._response.AddPersistentListener([&](Void) { other.SetActive(false); go.SetActive(false); });
    other.SetActive(true);
    preparing.Invoke();
    // The first listener ran once more in this raise, from 1 to 2, although the other one switched
    // its object off. Afterwards no listener is left.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(preparing.ListenerCount(), 0u);

    auto& unset = env.engine->CreateObject("U").Add<VoidListener>();  // no event: never registers
    unset._response.AddPersistentListener([&](Void) { ++calls; });
    preparing.Invoke();
    EXPECT_EQ(calls, 2);
}
