// Trigger volumes and the collision tracker, with real bodies entering them.
#include "tests/game/cargo/CargoTestSupport.h"

using namespace cargotest;

namespace {

// Creates an object on the trigger layer with a box of the given full size around the position,
// and adds the trigger component last, when its collider is already there.
template <class T>
T& Volume(CargoEnv& env, const char* name, const Vector3& at, const Vector3& size, Transform* parent = nullptr) {
    GameObject& go = env.engine->CreateObject(name, parent);
    go.SetLayer(kTriggerLayer);
    go.transform().SetPosition(at);
    go.Add<BoxCollider>().SetSize(size);  // solid as made: the trigger makes it a trigger
    return go.Add<T>();
}

// A simulated sphere of radius 0.2 that enters the volumes. Its tag decides whether a trigger
// takes it for a player.
Rigidbody& Ball(CargoEnv& env, const char* name, const Vector3& at, const char* tag = "Untagged") {
    GameObject& go = env.engine->CreateObject(name);
    go.tag = tag;
    go.transform().SetPosition(at);
    go.Add<SphereCollider>().SetRadius(0.2f);
    return go.Add<Rigidbody>();
}

TEST(GameOverTrigger, TwoShipmentsFallOneAfterTheOtherAndOnlyTheSecondLosesTheLevel) {
    CargoEnv env;
    Passenger a = env.Add({-3.f, 0.725f, 0.f}, "A");
    Passenger b = env.Add({3.f, 0.725f, 0.f}, "B");
    env.Start();
    env.handler->EnableRagdoll();  // in flight
    // The volume covers y from -6 to -4 and x from -10 to 10, well below the passengers at 0.725,
    // so nobody is inside until a test step moves them.
    auto& volume = Volume<GameOverTrigger>(env, "GameOver", {0.f, -5.f, 0.f}, {20.f, 2.f, 20.f});
    EXPECT_TRUE(volume.gameObject().Get<Collider>()->isTrigger());
    int defeats = 0;
    env.events->Defeat.Subscribe([&] { ++defeats; });

    // Moves the root straight into the volume instead of waiting for a fall. The frames after it
    // let the physics report the entry.
    a.root->transform().SetPosition({-3.f, -5.f, 0.f});
    env.Frames(3);
    EXPECT_EQ(defeats, 0);
    ASSERT_EQ(env.handler->Shipments.size(), 1u);
    EXPECT_EQ(a.root->transform().parent(), env.ground);
    EXPECT_TRUE(env.events->IsStarted);

    // The list now goes from one to none, and this fall ends the level.
    b.root->transform().SetPosition({3.f, -5.f, 0.f});
    env.Frames(3);
    EXPECT_EQ(defeats, 1);
    EXPECT_FALSE(env.events->IsStarted);
}

// A shipment must not count as fallen because a limb touches the volume. The box of 0.4 is centred
// 0.2 above the head bone, so it reaches from the bone's origin to 0.4 above it.
TEST(GameOverTrigger, LimbsAndOtherCollidersArePassedOver) {
    CargoEnv env;
    Passenger a = env.Add({0.f, 0.725f, 0.f});
    env.Start();
    env.handler->EnableRagdoll();
    // Just the head, then something without a shipment.
    Volume<GameOverTrigger>(env, "GameOver", a.BoneObject(BoneType::Head).transform().position() + Vector3(0.f, 0.2f, 0.f),
                            {0.4f, 0.4f, 0.4f});
    // Made far away and then moved to the head, so that a body without a shipment enters the
    // volume as well.
    Ball(env, "Stone", {5.f, 5.f, 5.f}).transform().SetPosition(a.BoneObject(BoneType::Head).transform().position());
    env.Frames(3);
    EXPECT_TRUE(env.events->IsStarted);
    EXPECT_EQ(env.handler->Shipments.size(), 1u);
}

TEST(TriggerGroup, TheFirstEntryIntoAnyTriggerSwitchesTheWholeGroupOff) {
    CargoEnv env;
    env.Start();
    GameObject& group = env.engine->CreateObject("Group");
    std::vector<PlayerTrigger*> triggers;
    // Boxes of size 1 stand 4 apart, at x = 0, 4 and 8, so a ball of radius 0.2 at one centre
    // touches only that trigger.
    for (int i = 0; i < 3; ++i)
        triggers.push_back(&Volume<PlayerTrigger>(env, "T", {4.f * float(i), 10.f, 0.f}, Vector3(1.f), &group.transform()));
    auto& g = group.Add<TriggerGroup>();
    // Called by hand to fill _triggers with the three child triggers; the check below makes sure
    // that it found them all.
    g.Reset();
    ASSERT_EQ(g._triggers.size(), 3u);
    int entries = 0, players = 0;
    bool enabledDuringOwnReaction = false;
    for (PlayerTrigger* t : triggers) {
        t->TriggerEntered.Subscribe([&](Collider*) { ++entries; });
        // The collider's state is noted from inside the reaction, as afterwards it is off in
        // either case. t is captured by value because the loop variable changes with each round.
        t->OnPlayerEntered.AddPersistentListener([&, t] {
            ++players;
            enabledDuringOwnReaction = t->gameObject().Get<Collider>()->enabled();
        });
    }
    env.engine->Frame();
    // x = 4 is the middle trigger. The other two are never touched and must still be switched off
    // with it.
    Ball(env, "P1", {4.f, 10.f, 0.f}, "Player");
    env.Frames(2);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(players, 1);
    EXPECT_TRUE(enabledDuringOwnReaction) << "the trigger's own reaction comes before the group's";
    for (PlayerTrigger* t : triggers) EXPECT_FALSE(t->gameObject().Get<Collider>()->enabled());
    // These balls stand in the first and third triggers, which would report them if their
    // colliders were still enabled.
    Ball(env, "P2", {0.f, 10.f, 0.f}, "Player");
    Ball(env, "P3", {8.f, 10.f, 0.f}, "Player");
    env.Frames(3);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(players, 1);
}

TEST(PlayerTrigger, OnlyPlayersRaiseItsList) {
    CargoEnv env;
    env.Start();
    auto& t = Volume<PlayerTrigger>(env, "T", {0.f, 10.f, 0.f}, Vector3(2.f));
    int players = 0, entries = 0;
    t.OnPlayerEntered.AddPersistentListener([&] { ++players; });
    t.TriggerEntered.Subscribe([&](Collider*) { ++entries; });
    env.engine->Frame();
    // An untagged body raises TriggerEntered but not OnPlayerEntered: the tag is checked only for
    // the second.
    Ball(env, "Stone", {0.f, 10.f, 0.f});
    env.Frames(2);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(players, 0);
    // Half a unit from the stone's starting point, more than the two radii of 0.2 together, so the
    // balls do not start out overlapping.
    Ball(env, "P", {0.f, 10.f, 0.5f}, "Player");
    env.Frames(2);
    EXPECT_EQ(players, 1);
}

TEST(DestructiveTrigger, DestroysTaggedObjectsAtOnceOrAfterShrinking) {
    CargoEnv env;
    env.Start();
    Volume<DestructiveTrigger>(env, "Now", {0.f, 10.f, 0.f}, Vector3(2.f));
    auto& slow = Volume<DestructiveTrigger>(env, "Slow", {10.f, 10.f, 0.f}, Vector3(2.f));
    // Has to be set before anything enters, since the entry decides between destroying at once and
    // shrinking first.
    slow._immediately = false;
    env.engine->Frame();
    Ref<GameObject> stone(&Ball(env, "Stone", {0.f, 10.f, 0.f}).gameObject());
    Ref<GameObject> player(&Ball(env, "P", {0.f, 10.f, 0.5f}, "Player").gameObject());
    env.Frames(2);
    EXPECT_TRUE(stone) << "another tag passes";
    EXPECT_FALSE(player);

    Ref<GameObject> shrinking(&Ball(env, "P2", {10.f, 10.f, 0.f}, "Player").gameObject());
    env.Frames(2);
    // Starts at 2 to count the two frames just run. The limit of 60 ends the loop if the object is
    // never destroyed.
    int frames = 2;
    // Stays at -1 if the object is gone before frame 10, and the check for a scale above 0 then
    // fails.
    float half = -1.f;
    while (shrinking && frames < 60) {
        if (frames == 10) half = shrinking->transform().localScale().x;
        env.engine->Frame();
        ++frames;
    }
    EXPECT_GT(half, 0.f);
    EXPECT_LT(half, 1.f);
    EXPECT_FALSE(shrinking);
    // 0.3 s at 60 frames a second is 18 frames, plus the 2 already counted: about 20, give or take
    // 2.
    EXPECT_NEAR(frames, 2 + 18, 2) << "0.3 s of shrinking at 60 frames a second";
}

TEST(DestructiveTrigger, ADestroyedShipmentLeavesTheListAndTheLastOneLosesTheLevel) {
    CargoEnv env;
    Passenger a = env.Add({-3.f, 0.725f, 0.f}, "A");
    Passenger b = env.Add({3.f, 0.725f, 0.f}, "B");
    env.Start();
    env.handler->EnableRagdoll();
    Volume<DestructiveTrigger>(env, "Crusher", {0.f, 10.f, 0.f}, Vector3(2.f));
    int defeats = 0;
    env.events->Defeat.Subscribe([&] { ++defeats; });
    Ref<GameObject> ra(a.root);
    // A is destroyed while B is still on board, so the list shrinks to one entry without a defeat.
    // Sending B the same way empties it and loses the level.
    a.root->transform().SetPosition({0.f, 10.f, 0.f});
    env.Frames(3);
    EXPECT_FALSE(ra);
    ASSERT_EQ(env.handler->Shipments.size(), 1u);
    EXPECT_EQ(env.handler->Shipments[0].Get(), b.shipment);
    EXPECT_EQ(defeats, 0);
    b.root->transform().SetPosition({0.f, 10.f, 0.f});
    env.Frames(3);
    EXPECT_EQ(defeats, 1);
    EXPECT_TRUE(env.handler->Shipments.empty());
}

TEST(CollisionTracker, ReportsTheStartAndTheEndOfEachCollision) {
    CargoEnv env;
    env.Start();
    GameObject& floor = env.engine->CreateObject("Floor");
    floor.transform().SetPosition({0.f, 20.f, 0.f});
    floor.Add<BoxCollider>().SetSize({4.f, 0.2f, 4.f});
    auto& tracker = floor.Add<CollisionTracker>();
    std::vector<std::string> log;
    tracker.CollisionEntered.Subscribe([&](Collider* c) { log.push_back("enter " + c->gameObject().name); });
    tracker.CollisionExited.Subscribe([&](Collider* c) { log.push_back("exit " + c->gameObject().name); });
    env.engine->Frame();
    Rigidbody& box = Ball(env, "Box", {0.f, 20.4f, 0.f});
    // The floor's top is at 20.1 and the ball's lowest point at 20.2. At 2 units a second the gap
    // of 0.1 closes in about 3 frames, well within the 10 that follow.
    box.SetVelocity({0.f, -2.f, 0.f});
    env.Frames(10);
    // One entry after ten frames: contact that lasts is not reported again on each frame.
    ASSERT_EQ(log, std::vector<std::string>{"enter Box"});
    // Lifted far above the floor to end the contact; three frames of falling do not bring it back.
    box.transform().SetPosition({0.f, 30.f, 0.f});
    env.Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"enter Box", "exit Box"}));
}

}  // namespace
