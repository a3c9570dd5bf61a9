// How the rocket closes a level: the fly-away (its length from distance and speed, the cargo
// held on a win, the belts off first on a loss), the fall that must not break a win, and the
// tuning tilt.
#include "engine/core/Log.h"
#include "game/flight/FlightEnd.h"
#include "tests/game/flight/FlightTestSupport.h"

using namespace flighttest;

namespace {
FlightOptions WithSpeed(float speed, int belts = 2) {
    FlightOptions o;
    o.config = {{"rocket", {{"move", {{"speed", speed}}}}}};
    o.beltCount = belts;
    return o;
}

float RocketY(const FlightEnv& env) { return env.rocket->transform().position().y; }
}  // namespace

TEST(RocketFlyAwayTest, RisesItsDistanceOverDistanceBySpeedAndHoldsTheCargoOnAWin) {
    struct Case {
        float speed, factor;
        int seconds;
    };
    for (const Case c : {Case{0.4f, 1.f, 25}, Case{2.f, 1.f, 5}, Case{0.5f, 4.f, 5}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " x " + std::to_string(c.factor));
        FlightEnv env(WithSpeed(c.speed));
        auto& finish = env.rocket->gameObject().Add<RocketFlyAway>();
        finish._speedFactor = c.factor;
        env.rocket->_finish = &finish;
        env.Frames(1);
        // Asked directly: the win's other listeners (the cargo's own) would switch ragdolls off too.
        finish.OnLevelWin();
        for (Ref<ShipmentBase>& s : env.shipments->Shipments)
            EXPECT_EQ(static_cast<TestShipment*>(s.Get())->ragdollOffs, 1);
        env.Frames(kFps * (c.seconds - 1));
        EXPECT_GT(RocketY(env), 9.f);
        EXPECT_LT(RocketY(env), 10.f - 1e-3f);  // not there a second early
        env.Frames(kFps + 2);
        EXPECT_FLOAT_EQ(RocketY(env), 10.f);
        env.Frames(kFps);
        EXPECT_FLOAT_EQ(RocketY(env), 10.f);  // and it stays
    }
}

TEST(RocketFlyAwayTest, LossTakesEveryFastenedBeltOffBeforeTheRise) {
    FlightEnv env(WithSpeed(2.f, 3));
    auto& finish = env.rocket->gameObject().Add<RocketFlyAway>();
    env.rocket->_finish = &finish;
    env.Frames(1);
    for (const Ref<Belt>& b : env.belts->Belts()) ASSERT_TRUE(b->IsFilled());
    env.logic->LevelFail();
    for (const Ref<Belt>& b : env.belts->Belts()) EXPECT_FALSE(b->IsFilled());
    EXPECT_FLOAT_EQ(RocketY(env), 0.f);
    env.Frames(1);
    for (const Ref<BeltPoint>& p : env.beltPoints) EXPECT_FALSE(p) << "the belt's points are gone";
    env.Frames(kFps * 5 + 2);
    EXPECT_FLOAT_EQ(RocketY(env), 10.f);
    for (Ref<ShipmentBase>& s : env.shipments->Shipments)
        EXPECT_EQ(static_cast<TestShipment*>(s.Get())->ragdollOffs, 0);  // let go, not held
}

TEST(RocketFallTest, AWinOnlyWarnsAndTheLevelStillEnds) {
    FlightEnv env;
    auto& finish = env.rocket->gameObject().Add<RocketFall>();
    env.rocket->_finish = &finish;
    env.Frames(1);
    LogCapture log;
    env.logic->LevelWin();
    EXPECT_FALSE(env.events->IsStarted);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no win behaviour"));
    env.Frames(kFps);
    EXPECT_FLOAT_EQ(RocketY(env), 0.f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(TestRocketFinishTest, SameTiltOnAWinAndOnALoss) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        FlightEnv env;
        auto& finish = env.rocket->gameObject().Add<TestRocketFinish>();
        env.rocket->_finish = &finish;
        env.Frames(1);
        win ? env.logic->LevelWin() : env.logic->LevelFail();
        env.Frames(kFps / 2);
        EXPECT_GT(Quat::Angle(env.rocket->transform().rotation(), Quat::Identity()), 1.f);  // on its way
        env.Frames(kFps);
        EXPECT_LT(Quat::Angle(env.rocket->transform().rotation(), Quat::Euler(10.f, -5.f, -20.f)), 0.01f);
    }
}
