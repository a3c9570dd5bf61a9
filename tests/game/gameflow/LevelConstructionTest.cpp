/*
 * Checks how a level is chosen from the configured list and how its objects are built, without
 * running the whole game loop. An environment writes small level files, registers a rocket and a
 * part template, and can add a level object whose preparation the tests trigger directly. A frame
 * is run after each preparation so that objects marked for destruction are gone before anything is
 * counted. The remaining tests cover the static list of environment generators and the validation
 * that reports missing templates.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/assets/Resources.h"
#include "game/game_flow/Generators.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/Progress.h"
#include "game/rocket/Rocket.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
struct LevelsEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";
    // Takes the level list as raw JSON, so a test can include null entries or levels with missing
    // templates.
    explicit LevelsEnv(const std::string& levelsJson) {
        std::filesystem::create_directories(root / "Configs");
        std::filesystem::create_directories(root / "Levels");
        // hitsToWin identifies the level that was loaded: 'A' gives 1, 'B' 2 and 'C' 3.
        for (const char* n : {"A", "B", "C"})
            std::ofstream(root / "Levels" / (std::string(n) + ".json"))
                << R"({"$type": "LevelInfo", "rocket": "TestRocket", "hitsToWin": )" << (n[0] - 'A' + 1) << "}";
        std::ofstream(root / "Levels/Bad.json") << R"({"$type": "LevelInfo", "rocket": "NoSuchRocket"})";
        std::ofstream(root / "Levels/Parts.json")
            << R"({"$type": "LevelInfo", "rocket": "TestRocket", "rocketParts": ["TestPart", "TestPart"]})";
        std::ofstream(root / "Levels/BadPart.json")
            << R"({"$type": "LevelInfo", "rocket": "TestRocket", "rocketParts": ["NoSuchPart"]})";
        std::ofstream(root / "Configs/LevelsConfig.json") << levelsJson;
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        engine->RegisterTemplate("TestRocket", [](GameObject& r) { r.Add<Rocket>(); });
        // The offset is not zero, so a part placed in the wrong frame or left at the origin is
        // noticed.
        engine->RegisterTemplate("TestPart", [](GameObject& p) { p.transform().SetLocalPosition({0.5f, 1.f, 0.f}); });
    }
    ~LevelsEnv() { Resources::Clear(); }

    // A level object as the game scene's builder makes it: the logic with its rocket generator.
    LevelLogic& AddLevel() {
        GameObject& level = engine->CreateObject("Level");
        // Inactive until the rocket generator is assigned, so the logic becomes active fully
        // wired.
        level.SetActive(false);
        auto& logic = level.Add<LevelLogic>();
        logic._rocketGenerator = &level.Add<RocketGenerator>();
        level.SetActive(true);
        return logic;
    }
};
}  // namespace

TEST(LevelConstructionTest, ChoiceFollowsTheCountersAndCorrectsThem) {
    {
        LevelsEnv env(R"({"$type": "LevelsConfig", "tutorial": ["Levels/A", "Levels/A", "Levels/A"],
                         "main": ["Levels/A", "Levels/B", "Levels/C", "Levels/B"]})");
        GlobalParameters::SetLevelNumberTutorial(3);
        // Number 7 lies past the end of a list of four. The result is index 0, Levels/A, and not 7
        // modulo 4, which would be index 3 and Levels/B with two hits.
        GlobalParameters::SetLevelNumber(7);
        EXPECT_EQ(LevelLogic::Info()->hitsToWin, 1);
        // Asking for the level also writes the corrected number back to the preferences.
        EXPECT_EQ(Prefs::GetInt("LevelNumberG"), 0);
    }
    {
        LevelsEnv env(R"({"$type": "LevelsConfig", "tutorial": [], "main": [null, "Levels/A", "Levels/B"]})");
        // The null entry at index 0 is passed over, and the counter moves to 1, where Levels/A
        // stands.
        EXPECT_EQ(LevelLogic::Info()->hitsToWin, 1);
        EXPECT_EQ(GlobalParameters::LevelNumber(), 1);
    }
}

TEST(LevelConstructionTest, TwoPreparationsLeaveOneRocketAtTheOrigin) {
    LevelsEnv env(R"({"$type": "LevelsConfig", "tutorial": [], "main": ["Levels/A"]})");
    LevelLogic& logic = env.AddLevel();
    int prepared = 0;
    logic.Prepared.Subscribe([&] { ++prepared; });
    logic.OnGamePreparing();
    env.engine->Frame();
    logic.OnGamePreparing();
    env.engine->Frame();
    EXPECT_EQ(prepared, 2);
    // The second preparation must replace the first rocket, not add one beside it.
    EXPECT_EQ(env.engine->ActiveScene().FindObjectsOfType<Rocket>().size(), 1u);
    ASSERT_NE(logic.Rocket(), nullptr);
    EXPECT_EQ(logic.Rocket()->transform().position(), Vector3(0.f));
}

// A level's rocket parts are built onto its rocket, in the rocket's frame, and go with it.
TEST(LevelConstructionTest, RocketPartsRideOnTheRocketAndGoWithIt) {
    LevelsEnv env(R"({"$type": "LevelsConfig", "tutorial": [], "main": ["Levels/Parts"]})");
    LevelLogic& logic = env.AddLevel();
    auto parts = [&] {
        std::vector<GameObject*> found;
        // A std::function is used because the walk calls itself. It covers the whole scene, not
        // just the rocket's children, so parts left behind elsewhere are counted as well.
        std::function<void(Transform*)> walk = [&](Transform* t) {
            if (t->gameObject().name == "TestPart") found.push_back(&t->gameObject());
            for (Transform* c : t->children()) walk(c);
        };
        for (Transform* root : env.engine->ActiveScene().Roots()) walk(root);
        return found;
    };
    for (int preparation = 0; preparation < 2; ++preparation) {
        logic.OnGamePreparing();
        env.engine->Frame();
        ASSERT_NE(logic.Rocket(), nullptr);
        const std::vector<GameObject*> built = parts();
        // Two on the second pass as well means the first rocket took its parts with it; leftovers
        // would make it four.
        ASSERT_EQ(built.size(), 2u) << "preparation " << preparation;
        for (GameObject* part : built) {
            EXPECT_EQ(part->transform().parent(), &logic.Rocket()->transform());
            // The rocket stands at the origin, so a part's world position equals the local offset
            // set by its template.
            EXPECT_EQ(part->transform().position(), Vector3(0.5f, 1.f, 0.f));
        }
    }
}

TEST(LevelConstructionTest, EnvironmentGeneratorsLeaveTheListWithTheirObject) {
    LevelsEnv env(R"({"$type": "LevelsConfig", "tutorial": [], "main": ["Levels/A"]})");
    GameObject& go = env.engine->CreateObject("Env");
    auto& g = go.Add<EnvGenerate>();
    GameObject& prop = env.engine->CreateObject("Prop");
    g._inGameObject.push_back(&prop);
    // Adding the component is enough to enter the static list.
    ASSERT_EQ(GameLogic::Generators().size(), 1u);
    // Clear destroys the objects the generator holds, so "Prop" is gone after the frame although
    // it is not a child of the generator's object.
    g.Clear();
    Destroy(go);
    env.engine->Frame();
    EXPECT_TRUE(GameLogic::Generators().empty());
    EXPECT_EQ(env.engine->ActiveScene().Find("Prop"), nullptr);
}

TEST(LevelConstructionTest, AMissingTemplateIsAnErrorNamingTheAsset) {
    struct Case {
        const char* levels;
        const char* asset;
        const char* what;
    };
    // The faulty level comes second in both lists, so validation has to go beyond the first entry,
    // and the error must name both the asset and the template it lacks.
    const Case cases[] = {
        {R"({"$type": "LevelsConfig", "tutorial": [], "main": ["Levels/A", "Levels/Bad"]})", "Levels/Bad", "NoSuchRocket"},
        {R"({"$type": "LevelsConfig", "tutorial": [], "main": ["Levels/Parts", "Levels/BadPart"]})", "Levels/BadPart",
         "rocket part template 'NoSuchPart'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        LevelsEnv env(c.levels);
        LogCapture log;
        EXPECT_FALSE(ValidateLevels());
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.asset));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.what));
    }
}
