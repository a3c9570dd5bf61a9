// The ground's drop after the launch (its wait, its cancellation by the level's end, its
// reset), the collection of what rests on it, and the distance measure.
#include "engine/physics/components/Physics.h"
#include "game/cargo/Triggers.h"
#include "game/flight/Ground.h"
#include "tests/game/flight/FlightTestSupport.h"

using namespace flighttest;

namespace {
const Vector3 kStart{1.f, 2.f, 3.f};

GroundMover& MakeMover(FlightEnv& env) {
    GameObject& g = env.engine->CreateObject("Ground");
    g.transform().SetPosition(kStart);
    return g.Add<GroundMover>();  // _root left unset: its own transform
}

float Y(GroundMover& mover) { return mover.Root().position().y; }
}  // namespace

TEST(GroundMoverTest, DropsAfterItsWaitAndIsFiftyLowerThreeSecondsLater) {
    FlightEnv env;
    GroundMover& mover = MakeMover(env);
    env.Frames(1);
    mover.MoveDownWithDelay();
    env.Frames(98);  // 1.96 s
    EXPECT_FLOAT_EQ(Y(mover), kStart.y);
    env.Frames(77);  // 3.5 s: halfway through the drop
    EXPECT_LT(Y(mover), kStart.y - 1.f);
    EXPECT_GT(Y(mover), kStart.y - 50.f);
    env.Frames(78);  // 5.06 s
    EXPECT_EQ(mover.Root().position(), kStart - Vector3(0.f, 50.f, 0.f));
    EXPECT_FALSE(mover.IsMoving());
}

// The verdict stops a drop that is still waiting; a drop already under way goes on. The
// checks fall before the verdict's restart three seconds on.
TEST(GroundMoverTest, LevelsEndCancelsOnlyADropStillWaiting) {
    struct Case {
        const char* name;
        int endAtFrame;
        bool won;
        float expectedDrop;
    };
    const Case cases[] = {
        {"lost after 1 s", 50, false, 0.f},
        {"won after 1.9 s", 95, true, 0.f},
        {"lost after 2.5 s", 125, false, 50.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightEnv env;
        GroundMover& mover = MakeMover(env);
        env.Frames(1);
        mover.MoveDownWithDelay();
        env.Frames(c.endAtFrame);
        c.won ? env.logic->LevelWin() : env.logic->LevelFail();
        env.Frames(140);  // 2.8 s on: an uncancelled drop would be well under way
        ASSERT_FALSE(env.events->IsStarted);
        EXPECT_NEAR(Y(mover), kStart.y - c.expectedDrop, 1e-4f);
    }
}

TEST(GroundMoverTest, ResetDuringTheDropStopsItAndRestoresAtOnce) {
    FlightEnv env;
    GroundMover& mover = MakeMover(env);
    env.Frames(1);
    mover.MoveDownWithDelay();
    env.Frames(150);  // 3 s: a second into the drop
    ASSERT_LT(Y(mover), kStart.y - 1.f);
    mover.ResetPosition();
    EXPECT_EQ(mover.Root().position(), kStart);
    env.Frames(150);
    EXPECT_EQ(mover.Root().position(), kStart);
}

// Builders set fields after adding the behaviour to a live object, so the root arrives after
// creation; the first level's reset may even come before the mover's first frame.
TEST(GroundMoverTest, ARootSetAfterCreationIsTheOneRestored) {
    FlightEnv env;
    GameObject& pad = env.engine->CreateObject("Pad");
    pad.transform().SetPosition(kStart);
    auto& mover = env.engine->CreateObject("Mover").Add<GroundMover>();
    mover._root = &pad.transform();
    mover.ResetPosition();
    EXPECT_EQ(pad.transform().position(), kStart);
    mover.MoveDown();
    env.Frames(kFps);
    ASSERT_LT(pad.transform().position().y, kStart.y - 1.f);
    mover.ResetPosition();
    EXPECT_EQ(pad.transform().position(), kStart);
    EXPECT_EQ(mover.transform().position(), Vector3(0.f));
}

namespace {
struct GroundScene {
    FlightEnv& env;
    GameObject& root;
    Ground& ground;
    CollisionTracker& tracker;
    Collider& pad;

    static GroundScene Make(FlightEnv& env) {
        GameObject& root = env.engine->CreateObject("GroundRoot");
        GameObject& padObject = root.CreateChild("Pad");
        auto& box = padObject.Add<BoxCollider>();
        box.SetSize({20.f, 1.f, 20.f});
        auto& tracker = padObject.Add<CollisionTracker>();
        auto& ground = root.Add<Ground>();
        ground._root = &root.transform();
        ground._tracker = &tracker;
        return {env, root, ground, tracker, box};
    }

    Collider& Crate(const std::string& name, const Vector3& at) {
        GameObject& c = env.engine->CreateObject(name);
        c.transform().SetPosition(at);
        c.Add<Rigidbody>();
        return c.Add<BoxCollider>();
    }

    int Count(const Collider& c) const {
        const auto& b = ground.Buffer();
        return static_cast<int>(std::count_if(b.begin(), b.end(), [&](const Ref<Transform>& t) { return t.Get() == &c.transform(); }));
    }
};
}  // namespace

TEST(GroundTest, CollectsWhatRestsOnItAndOnThoseAndAttachesThem) {
    FlightEnv env;
    Physics::SetGravity({0.f, -9.81f, 0.f});
    GroundScene s = GroundScene::Make(env);
    Collider& lower = s.Crate("Lower", {0.f, 1.5f, 0.f});
    Collider& upper = s.Crate("Upper", {0.f, 4.f, 0.f});
    env.Frames(150);  // both have landed and settled
    EXPECT_GE(s.Count(lower), 1);
    EXPECT_GE(s.Count(upper), 1);  // it touched only the lower crate
    EXPECT_EQ(lower.gameObject().GetAll<CollisionTracker>().size(), 1u);
    EXPECT_EQ(s.Count(s.pad), 0);  // the ground never collects itself

    const Vector3 upperAt = upper.transform().position();
    s.ground.Init();
    EXPECT_EQ(lower.transform().parent(), &s.root.transform());
    EXPECT_EQ(upper.transform().parent(), &s.root.transform());
    EXPECT_NEAR(glm::length(upper.transform().position() - upperAt), 0.f, 1e-4f);
}

// Contacts raised by hand, as the physics would: to every tracker on the touched object.
TEST(GroundTest, EachObjectGetsOneTrackerHowEverOftenItIsTouched) {
    FlightEnv env;
    GroundScene s = GroundScene::Make(env);
    Collider& crate = s.Crate("Crate", {0.f, 20.f, 0.f});
    Collider& top = s.Crate("Top", {5.f, 20.f, 0.f});
    env.Frames(1);
    auto raise = [](GameObject& touched, Collider& other, bool enter) {
        for (CollisionTracker* t : touched.GetAll<CollisionTracker>())
            (enter ? t->CollisionEntered : t->CollisionExited).Raise(&other);
    };
    raise(s.pad.gameObject(), crate, true);
    raise(s.pad.gameObject(), crate, true);  // a second contact with the same crate
    EXPECT_EQ(crate.gameObject().GetAll<CollisionTracker>().size(), 1u);
    EXPECT_EQ(s.Count(crate), 2);  // one entry per contact

    raise(crate.gameObject(), top, true);
    EXPECT_EQ(s.Count(top), 1);  // reported once, not once per earlier contact
    raise(crate.gameObject(), s.pad, true);  // the crate touching the ground is not the ground's cargo
    EXPECT_EQ(s.Count(s.pad), 0);

    raise(s.pad.gameObject(), crate, false);
    EXPECT_EQ(s.Count(crate), 1);  // the first occurrence only
    raise(crate.gameObject(), top, false);
    EXPECT_EQ(s.Count(top), 0);

    // An object that already carries a tracker keeps that one, and is listened to through it.
    Collider& marked = s.Crate("Marked", {-5.f, 20.f, 0.f});
    auto& own = marked.gameObject().Add<CollisionTracker>();
    raise(s.pad.gameObject(), marked, true);
    EXPECT_EQ(marked.gameObject().GetAll<CollisionTracker>().size(), 1u);
    own.CollisionEntered.Raise(&top);
    EXPECT_EQ(s.Count(top), 1);
}

TEST(DistanceCalculatorTest, HeightStillToGoAndShareCovered) {
    struct Case {
        float fullDistance;
        float risen;
        float current;
        float progress;
    };
    const Case cases[] = {
        {100.f, 30.f, 70.f, 0.3f},
        {100.f, -10.f, 100.f, 0.f},
        {100.f, 150.f, 0.f, 1.f},
        {0.f, 5.f, 0.f, 1.f},  // nothing to cover: covered, and no division by zero
    };
    FlightEnv env;
    Transform& target = env.engine->CreateObject("Target").transform();
    for (const Case& c : cases) {
        SCOPED_TRACE("full " + std::to_string(c.fullDistance) + ", risen " + std::to_string(c.risen));
        target.SetPosition({0.f, 7.f, 0.f});
        DistanceCalculator calculator(target, c.fullDistance);
        target.SetPosition({4.f, 7.f + c.risen, -2.f});
        calculator.Update();
        EXPECT_NEAR(calculator.CurrentDistance(), c.current, 1e-4f);
        EXPECT_NEAR(calculator.ProgressValue(), c.progress, 1e-5f);
    }
}
