// The minigame's section of the main configuration as shipped and as mistyped, and what a zone's
// command gives.
#include "tests/game/minigame/MinigameTestSupport.h"

using namespace minigametest;

namespace {
// Returns the message of the exception thrown while loading, or an empty string when the load went
// through. Resources is cleared after the root changes, so that Main() reads this text and not a
// configuration kept from before. What was loaded stays in place afterwards:
// ProblemsNameEachFaultyField asks Main() for it again, and the callers do the clearing.
std::string LoadError(const std::filesystem::path& root, const std::string& gameConfig) {
    std::filesystem::create_directories(root / "Configs");
    // The stream is a temporary, closed at the end of this statement, so the text is written out
    // before Main() reads it.
    std::ofstream(root / "Configs/GameConfig.json") << gameConfig;
    Resources::SetRoot(root);
    Resources::Clear();
    RegisterGameAssetTypes();
    try {
        ConfigHandler::Main();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST(MinigameConfigTest, TheShippedZonesRunFromTheBestWideBandToTheNarrowEnds) {
    gametest::GameEnv env;
    Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
    Resources::Clear();
    RegisterGameAssetTypes();
    LogCapture log;
    const FuelMinigameParameters& m = ConfigHandler::Main()->fuelMinigame;
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m.Problems().empty()) << m.Problems().front();
    EXPECT_GT(m.SwingLength(), 0.5f);
    const auto& zones = m.bar.barElements;
    ASSERT_GE(zones.size(), 3u);
    for (size_t i = 1; i < zones.size(); ++i) {
        EXPECT_LT(zones[i].rangeValue, zones[i - 1].rangeValue) << "widest first, zone " << i;
        // The middle band (the widest zone, the one left showing at the top) is the best hit.
        EXPECT_LT(zones[i].command->_progress, zones[0].command->_progress) << i;
        EXPECT_LT(zones[i].command->_fuel, zones[0].command->_fuel) << i;
    }
    Resources::Clear();
}

TEST(MinigameConfigTest, AMistypedZoneCommandNamesTheFileAndTheField) {
    gametest::GameEnv env;
    // The first command is spelled correctly, so the reported index has to be 1. The wrong
    // spelling does not contain the right one, so a message that merely repeats it fails the
    // search for ClearCommand.
    const std::string msg = LoadError(env.dir / "assets", R"({"$type": "GameConfig", "fuelMinigame": {"bar": {"barElements": [
        {"rangeValue": 0.5, "command": {"$type": "ClearCommand"}},
        {"rangeValue": 0.2, "command": {"$type": "ClaerCommand"}}]}}})");
    for (const char* fragment : {"GameConfig.json", "$.fuelMinigame.bar.barElements[1].command.$type", "ClearCommand"})
        EXPECT_NE(msg.find(fragment), std::string::npos) << msg;
    Resources::Clear();
}

TEST(MinigameConfigTest, ProblemsNameEachFaultyField) {
    struct Case {
        const char* section;
        const char* fragment;
    };
    // One fault a case: where another field is under test the curve gets a valid key, because an
    // empty or zero-length curve is a problem of its own and would make two.
    const Case cases[] = {
        {R"({"pendulumCurve": []})", "fuelMinigame.pendulumCurve"},
        {R"({"pendulumCurve": [[0, 1, 0, 0]]})", "fuelMinigame.pendulumCurve"},
        {R"({"restartTime": -1, "pendulumCurve": [[1, 1, 0, 0]]})", "fuelMinigame.restartTime"},
        {R"({"pendulumCurve": [[1, 1, 0, 0]], "bar": {"barElements": [{"rangeValue": 1.5, "command": {"$type": "ClearCommand"}}]}})",
         "fuelMinigame.bar.barElements[0].rangeValue"},
        {R"({"pendulumCurve": [[1, 1, 0, 0]], "bar": {"barElements": [{"rangeValue": 0.5}]}})",
         "fuelMinigame.bar.barElements[0].command"},
        {R"({"pendulumCurve": [[1, 1, 0, 0]], "bar": {"barElements": [{"command": {"$type": "ClearCommand", "_fuel": -0.2}}]}})",
         "fuelMinigame.bar.barElements[0].command._fuel"},
    };
    for (const Case& c : cases) {
        gametest::GameEnv env;
        // These values are faulty but well formed, so loading must succeed and leave the objection
        // to Problems().
        ASSERT_EQ(LoadError(env.dir / "assets", std::string(R"({"$type": "GameConfig", "fuelMinigame": )") + c.section + "}"), "");
        const auto problems = ConfigHandler::Main()->fuelMinigame.Problems();
        ASSERT_EQ(problems.size(), 1u) << c.section;
        EXPECT_NE(problems[0].find(c.fragment), std::string::npos) << problems[0];
        Resources::Clear();
    }
}

TEST(MinigameConfigTest, AZoneCommandFillsTheRocketsTankAndAddsProgress) {
    Options o;
    o.hitsToWin = 4;
    MinigameEnv env(o);
    // The flight state is not entered here, so the minigame is not activated and the progress is
    // set up by hand.
    env.progress->Init();
    env.tank->RemoveFuel(0.1f);  // 0.9 of 1
    ClearCommand hit;
    hit._fuel = 0.25f;
    hit._progress = 1.f;
    hit.Execute();
    EXPECT_FLOAT_EQ(env.tank->Value(), 1.f);  // the tank stops at its maximum
    EXPECT_FLOAT_EQ(env.progress->Progress(), 1.f);
    // One of the 4 hits asked for: 1 / 4.
    EXPECT_FLOAT_EQ(env.bar->drawn.back(), 0.25f);

    ClearCommand stray;  // minus signs in the data take nothing away
    stray._fuel = -0.5f;
    stray._progress = -1.f;
    stray.Execute();
    EXPECT_FLOAT_EQ(env.tank->Value(), 1.f);
    EXPECT_FLOAT_EQ(env.progress->Progress(), 1.f);

    env.tank->RemoveFuel(0.5f);
    LevelLogic::Instance->SetRocket(nullptr);  // between levels there is no rocket to fill
    hit.Execute();
    // With a rocket this would read 0.75. The progress still moves from 1 to 2, short of the 4
    // that would win.
    EXPECT_FLOAT_EQ(env.tank->Value(), 0.5f);
    EXPECT_FLOAT_EQ(env.progress->Progress(), 2.f);
}
