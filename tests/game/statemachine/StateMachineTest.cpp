/*
 * Drives the state machine, the level flow built on it, the level events and the reward payout,
 * and checks the order and number of callbacks each produces. Plain machine tests use states that
 * write to a log. Level tests build a small game scene in which preparation leads to flight, then
 * move it on through the handler and the events holder. Game time passes only as frames are run,
 * so delays are counted in frames at 60 a second.
 */
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/ScriptableEventsProvider.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
// Several recorders share one log, which shows the order between states as well as within each.
// The log is borrowed and must outlive them.
struct Recorder : IState {
    std::string name;
    std::vector<std::string>* log;
    IState* next = nullptr;
    Recorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    IState* ProcessTransition() override { return next; }
    void Enter() override { log->push_back(name + ".enter"); }
    void Exit() override { log->push_back(name + ".exit"); }
};

// Never met, so a transition carrying it can be taken only by a caller that skips conditions.
struct No : GameStateConditionBase {
    bool IsMet() const override { return false; }
};

struct Flow : gametest::GameEnv {
    // Initialised in declaration order: the root must exist before the components added to it.
    GameObject& root = engine->CreateObject("Game");
    GameEventsHolder& events = root.Add<GameEventsHolder>();
    GameStateHandler& handler = root.Add<GameStateHandler>();
    PreparationState& prep = engine->CreateObject("Preparation").Add<PreparationState>();
    FlightState& flight = engine->CreateObject("Flight").Add<FlightState>();
    std::vector<std::string> log;
    Flow() {
        Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
        Resources::Clear();
        RegisterGameAssetTypes();
        // Inactive while the logic is added, so that its two references are set before it wakes.
        root.SetActive(false);
        auto& logic = root.Add<GameLogic>();
        logic._events = &events;
        logic._states = &handler;
        root.SetActive(true);
        handler._startingState = &prep;
        GameStateTransition toFlight;
        toFlight._nextState = &flight;
        toFlight._conditions.push_back(std::make_shared<No>());
        // The list stores a copy, so the condition has to be added before this.
        prep._transitions.push_back(toFlight);
        prep.onEnter.AddPersistentListener([this] { log.push_back("prep.enter"); });
        prep.onExit.AddPersistentListener([this] { log.push_back("prep.exit"); });
        flight.onEnter.AddPersistentListener([this] { log.push_back("flight.logic"); });
        flight.onExit.AddPersistentListener([this] { log.push_back("flight.exit"); });
        engine->Frame();
    }
    // The cache is reached through static calls and would otherwise outlast this fixture into the
    // next test.
    ~Flow() { Resources::Clear(); }
};
}  // namespace

TEST(StateMachineTest, ChangingToTheCurrentStateDoesNothing) {
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log);
    // Construction enters the first state, which is where the log's "a.enter" comes from.
    StateMachine m(&a);
    m.ChangeState(&a);
    m.ChangeState(&b);
    m.ChangeState(nullptr);
    m.ChangeState(nullptr);
    m.Tick();  // empty: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.exit", "b.enter", "b.exit"}));
}

TEST(StateMachineTest, PreparationIsEnteredOncePerLevelEvenOnTheFirst) {
    Flow f;
    f.handler.ChangeState(&f.prep);  // the first level: creating the machine enters it already
    EXPECT_EQ(f.log, (std::vector<std::string>{"prep.enter"}));
    f.events.OnEndLevel();
    // Ending the level left the machine empty, so the same state counts as new and is entered
    // again.
    f.handler.SetFirstState();
    EXPECT_EQ(f.log, (std::vector<std::string>{"prep.enter", "prep.exit", "prep.enter"}));
}

TEST(StateMachineTest, LaunchIgnoresConditionsAndFlightStepsFollowTheDelay) {
    Flow f;
    f.handler.SetFirstState();
    f.handler.TrySetNextState();  // the transition's condition says no: taken all the same
    EXPECT_EQ(f.handler.CurrentState(), &f.flight);
    // 359 frames, one short of the six seconds that make twice the three-second delay.
    f.engine->RunFrames(6 * 60 - 1);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "flight.logic"), 0);
    f.engine->Frame();  // 2 x delay after the launch
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "flight.logic"), 1);
    f.handler.TrySetNextState();  // flight has no transition
    EXPECT_EQ(f.handler.CurrentState(), &f.flight);
}

TEST(StateMachineTest, EndingDuringLiftOffCancelsThePendingSteps) {
    Flow f;
    f.handler.SetFirstState();
    f.handler.TrySetNextState();
    f.engine->RunFrames(4 * 60);  // between lift-off and the flight logic
    f.events.OnEndLevel();
    EXPECT_EQ(f.handler.CurrentState(), nullptr);
    // Nine seconds after launch in total, well past the six at which the cancelled step was due.
    f.engine->RunFrames(5 * 60);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "flight.logic"), 0);
    // Leaving flight is still reported once, though its logic step never ran.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "flight.exit"), 1);
    f.handler.TrySetNextState();  // empty machine: nothing
    EXPECT_EQ(f.handler.CurrentState(), nullptr);
}

TEST(GameEventsTest, FlagsChangeBeforeEventsAndForwardingFollowsActivation) {
    gametest::GameEnv env;
    GameObject& go = env.engine->CreateObject("Events");
    // The provider must have its event assigned before it is activated.
    go.SetActive(false);
    auto& holder = go.Add<GameEventsHolder>();
    auto& provider = go.Add<ScriptableEventsProvider>();
    VoidEvent started;
    provider._started = &started;
    int seen = 0;
    struct L : IGameEventListener<Void> {
        int* n;
        void OnEventInvoked(Void) override { ++*n; }
    } listener;
    listener.n = &seen;
    started.RegisterListener(&listener);
    go.SetActive(true);
    // Off and on again: a subscription left over from the first activation would make the count 2.
    go.SetActive(false);
    go.SetActive(true);
    bool flagSeen = false;
    // Reads the flags inside the callback, so it passes only if they are set before the event is
    // raised.
    holder.Started.Subscribe([&] { flagSeen = holder.IsStarted && holder.IsPlaying(); });
    // Static, so its value may come from an earlier test; set here to make the change visible.
    GameEventsHolder::IsFirstOpen = true;
    holder.OnStartLevel();
    EXPECT_TRUE(flagSeen);
    EXPECT_FALSE(GameEventsHolder::IsFirstOpen);
    EXPECT_EQ(seen, 1);  // forwarded once, not once per activation
    holder.IsPaused = true;
    // Paused but still started: playing needs more than the started flag.
    EXPECT_FALSE(holder.IsPlaying());
    holder.OnVictory();
    EXPECT_FALSE(holder.IsStarted);
}

TEST(RewardTest, CompletePaysIntoTheEconomy) {
    gametest::GameEnv env;
    RewardInGame r;
    r.coinsCount = 25;
    r.keyCount = 1;
    r.Complete();
    // Each call pays again: 25 + 25 coins and 1 + 1 keys.
    r.Complete();
    EXPECT_EQ(Prefs::GetString("CoInS_Counter"), "50");
    EXPECT_EQ(Prefs::GetString("KeYs_Counter"), "2");
}
