// The minigame's zone commands as the configuration gives them: fuel and progress first, then
// each kind's penalty, which has no effect once the level is over.
#include "game/minigame/FuelMinigameParameters.h"
#include "game/minigame/MinigameCommand.h"
#include "tests/game/flight/FlightTestSupport.h"

using namespace flighttest;

namespace {
json Zone(json command) {
    return {{"rangeValue", 0.5}, {"rangeColor", "#44CC66"}, {"command", std::move(command)}};
}

// One zone whose command is `command`, on a level of `hitsToWin`.
FlightOptions WithCommand(json command, int hitsToWin = 100) {
    // The explicit json::array keeps the single zone a one-element list; plain braces around one
    // json value can be read as a copy of that value instead.
    FlightOptions o;
    o.config = {{"fuelMinigame", {{"bar", {{"barElements", json::array({Zone(std::move(command))})}}}}}};
    o.hitsToWin = hitsToWin;
    return o;
}

// Reads the loaded configuration, so a FlightEnv built from WithCommand has to be alive first. The
// size check only reports and goes on; at(0) then throws on an empty list rather than reading past
// it.
MinigameCommandBase& Command() {
    auto& zones = ConfigHandler::Main()->fuelMinigame.bar.barElements;
    EXPECT_EQ(zones.size(), 1u);
    return *zones.at(0).command;
}

float WobbleAngle(const FlightEnv& env) { return Quat::Angle(env.rocket->transform().rotation(), Quat::Identity()); }

// Gives RemoveBeltCommand a belt to take. With none holding it would ask for a loss instead, and
// the level would end in the middle of the case.
void HoldAllBelts(FlightEnv& env) {
    for (const Ref<Belt>& b : env.belts->Belts()) b->IsHolding = true;
}

// The null check matters because a Ref to a belt may have been emptied by the time it is counted.
int FilledBelts(const FlightEnv& env) {
    int n = 0;
    for (const Ref<Belt>& b : env.belts->Belts()) n += b && b->IsFilled() ? 1 : 0;
    return n;
}
}  // namespace

TEST(MinigameCommandsTest, EveryKindAddsFuelAndProgressThenItsPenalty) {
    struct Case {
        json command;
        bool removesBelt, wobbles, shakes;
    };
    const Case cases[] = {
        {{{"$type", "ClearCommand"}}, false, false, false},
        {{{"$type", "RemoveBeltCommand"}}, true, false, true},  // the belt's removal shakes too
        {{{"$type", "RotateRocketCommand"}, {"_angle", 30}, {"_duration", 0.4}}, false, true, false},
        {{{"$type", "ShakeCommand"}, {"_multiplier", 1}}, false, false, true},
        {{{"$type", "RotateAndShakeCommand"}, {"_angle", 30}, {"_duration", 0.4}, {"_shakeForceMultiplier", 1}}, false, true, true},
    };
    for (const Case& c : cases) {
        json command = c.command;
        command["_fuel"] = 0.25;
        command["_progress"] = 1.5;
        SCOPED_TRACE(command.dump());
        FlightEnv env(WithCommand(command));
        HoldAllBelts(env);
        // A full tank of 1 drops to 0.5, so adding 0.25 gives 0.75, clear of the cap that would
        // hide part of the gain.
        env.rocket->Fuel()->RemoveFuel(0.5f);
        ASSERT_FLOAT_EQ(env.rocket->Fuel()->Value(), 0.5f);

        Command().Execute();
        EXPECT_FLOAT_EQ(env.rocket->Fuel()->Value(), 0.75f);
        EXPECT_FLOAT_EQ(env.progress->Progress(), 1.5f);
        EXPECT_EQ(FilledBelts(env), c.removesBelt ? 1 : 2);
        EXPECT_EQ(env.shaker->IsShaking(), c.shakes);
        // Five frames are 0.1 s, well inside the 0.4 s `_duration`, so a wobble is caught while
        // the rocket is still tilted.
        env.Frames(5);
        EXPECT_EQ(WobbleAngle(env) > 1.f, c.wobbles) << "angle " << WobbleAngle(env);
        // 1.5 progress out of the default 100 hits leaves the level running, which the penalties
        // need in order to act.
        EXPECT_TRUE(env.events->IsStarted);
    }
}

TEST(MinigameCommandsTest, FuelIsCappedAtTheTanksMaximum) {
    FlightEnv env(WithCommand({{"$type", "ShakeCommand"}, {"_fuel", 0.25}}));
    // 0.9 + 0.25 would make 1.15, so the tank has to stop at 1.
    env.rocket->Fuel()->RemoveFuel(0.1f);
    Command().Execute();
    EXPECT_FLOAT_EQ(env.rocket->Fuel()->Value(), 1.f);
}

TEST(MinigameCommandsTest, ShakeMultiplierScalesTheCargosJolt) {
    Vector3 velocity[2];
    for (int m = 1; m <= 2; ++m) {
        // A fresh level for each multiplier, so the second jolt doesn't add to the first.
        FlightEnv env(WithCommand({{"$type", "ShakeCommand"}, {"_multiplier", m}}));
        Command().Execute();
        env.Frames(1);
        velocity[m - 1] = env.bones[0]->velocity();
    }
    // The rig's shake is a fixed (1, 2, 3) applied as a velocity change, so multiplier 1 yields
    // exactly that velocity, whatever the bone's mass, and multiplier 2 yields (2, 4, 6).
    EXPECT_NEAR(glm::length(velocity[0] - Vector3(1.f, 2.f, 3.f)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::length(velocity[1] - 2.f * velocity[0]), 0.f, 1e-4f);
}

// With no belt left holding, the penalty asks for a loss; a hit whose progress wins the level
// first leaves that request without effect.
TEST(MinigameCommandsTest, BeltRemovalWithNoBeltHoldingLosesUnlessTheSameHitWon) {
    for (int hitsToWin : {1, 3}) {
        const bool wins = hitsToWin == 1;
        SCOPED_TRACE(wins ? "the hit wins" : "the hit does not win");
        // HoldAllBelts is left out on purpose. One progress point reaches a goal of 1 before the
        // penalty runs, but falls short of a goal of 3.
        FlightEnv env(WithCommand({{"$type", "RemoveBeltCommand"}, {"_progress", 1}}, hitsToWin));
        int victories = 0, defeats = 0;
        env.events->Victory.Subscribe([&] { ++victories; });
        env.events->Defeat.Subscribe([&] { ++defeats; });
        Command().Execute();
        EXPECT_EQ(victories, wins ? 1 : 0);
        EXPECT_EQ(defeats, wins ? 0 : 1);
        EXPECT_FALSE(env.events->IsStarted);
        // Only the loss lets the cargo go. The cast holds because BuildCargo creates nothing but
        // TestShipment.
        for (Ref<ShipmentBase>& s : env.shipments->Shipments)
            EXPECT_EQ(static_cast<TestShipment*>(s.Get())->ragdollOns > 0, !wins);
    }
}

TEST(MinigameCommandsTest, PenaltiesAfterTheLevelsEndOnlyAddFuelAndProgress) {
    FlightEnv env(WithCommand(
        {{"$type", "RotateAndShakeCommand"}, {"_angle", 30}, {"_fuel", 0.25}, {"_progress", 1}}));
    HoldAllBelts(env);
    env.rocket->Fuel()->RemoveFuel(0.5f);
    // The level must end before the command runs; the goal of 100 hits keeps the added progress
    // from causing a win of its own.
    env.logic->LevelFail();
    Command().Execute();
    EXPECT_FLOAT_EQ(env.rocket->Fuel()->Value(), 0.75f);
    EXPECT_FLOAT_EQ(env.progress->Progress(), 1.f);
    EXPECT_FALSE(env.shaker->IsShaking());
    env.Frames(5);
    EXPECT_LT(WobbleAngle(env), 1e-3f);
    EXPECT_EQ(env.bones[0]->velocity(), Vector3(0.f));
}
