// Pairing, laying, fastening and removing a rocket's belts.
#include <map>
#include <set>

#include "game/belts/BeltPointBehaviors.h"

#include "tests/game/belts/BeltTestSupport.h"

using namespace belttest;

namespace {
// A rocket's belts: `belts` start connectors along y, each with its own end, and `ends` free
// end connectors.
struct Rig {
    // These pointers are borrowed: the objects live in the engine of the BeltEnv passed to
    // MakeRig, so a Rig is only good while that env exists.
    BeltsHandler* handler = nullptr;
    std::vector<Belt*> belts;
    // Index i belongs to belts[i]. It is the end the belt has before Setup, so a test can tell
    // whether pairing replaced it.
    std::vector<BeltConnector*> ownEnds;
    std::vector<BeltConnector*> freeEnds;
};

// Setup is left to the caller, so a test can first add listeners, preset materials or mark belts.
// With `ends` at 0 the handler gets no free end connectors at all.
Rig MakeRig(BeltEnv& env, int belts, int ends) {
    Rig rig;
    rig.handler = &env.engine->CreateObject("Handler").Add<BeltsHandler>();
    for (int i = 0; i < belts; ++i) {
        const float y = static_cast<float>(i);
        auto s = env.MakeConnector("S" + std::to_string(i), {0.f, y, 0.f});
        auto e = env.MakeConnector("Own" + std::to_string(i), {0.5f, y, 0.f});
        Belt& belt = env.MakeBelt("Belt" + std::to_string(i), s, e);
        rig.belts.push_back(&belt);
        rig.ownEnds.push_back(e.connector);
        // Only the belt is handed to the handler. Its own end stays out of _beltEndPoints, which
        // keeps "kept its end" and "was paired" distinguishable.
        rig.handler->_belts.emplace_back(&belt);
    }
    for (int i = 0; i < ends; ++i) {
        auto e = env.MakeConnector("End" + std::to_string(i), {1.f, static_cast<float>(i), 0.f});
        rig.freeEnds.push_back(e.connector);
        rig.handler->_beltEndPoints.emplace_back(e.connector);
    }
    return rig;
}
}  // namespace

TEST(BeltsHandlerTest, RandomPairingGivesEveryBeltItsOwnConnector) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        BeltEnv env(json{{"isRandomBelt", true}});
        // Seeding before Setup makes the draw repeatable, so the seed printed by a failing check
        // is enough to replay it.
        Random::InitState(seed);
        Rig rig = MakeRig(env, 3, 3);
        rig.handler->Setup();
        std::set<BeltConnector*> used;
        for (Belt* b : rig.belts) {
            // This shows that the end came from the free ones; the set's size after the loop shows
            // that no two belts share it.
            EXPECT_TRUE(std::count(rig.freeEnds.begin(), rig.freeEnds.end(), b->end.Get()) == 1) << seed;
            used.insert(b->end.Get());
            EXPECT_TRUE(b->IsFilled());
        }
        EXPECT_EQ(used.size(), 3u) << seed;
    }
}

// Random pairing crosses the belts over a shelf but never runs one up to the other shelf: such a
// belt crossed the cargo only here and there, and bodies no belt held at the hips or the chest were
// pulled off their shelf by the flight.
TEST(BeltsHandlerTest, RandomPairingCrossesBeltsOverTheirOwnShelfOnly) {
    // Belts over one shelf are 0.25 apart, while the nearest pair across shelves is 3.35 - 2.2 =
    // 1.15 apart. The 0.5 limit below therefore accepts a crossing within a shelf and rejects one
    // between shelves.
    const float heights[] = {1.95f, 2.2f, 3.35f, 3.6f};  // two belts over each of two shelves
    int crossed = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        BeltEnv env(json{{"isRandomBelt", true}});
        Random::InitState(seed);
        auto* handler = &env.engine->CreateObject("Handler").Add<BeltsHandler>();
        // Unlike in MakeRig, each belt's first end is also offered to the handler, so a belt may
        // end up level (rise 0) or crossed (rise 0.25).
        std::vector<Belt*> belts;
        for (int i = 0; i < 4; ++i) {
            auto s = env.MakeConnector("S" + std::to_string(i), {-1.f, heights[i], 0.f});
            auto e = env.MakeConnector("E" + std::to_string(i), {1.f, heights[i], 0.f});
            belts.push_back(&env.MakeBelt("Belt" + std::to_string(i), s, e));
            handler->_belts.emplace_back(belts.back());
            handler->_beltEndPoints.emplace_back(e.connector);
        }
        handler->Setup();
        for (Belt* b : belts) {
            const float rise = b->end->transform().position().y - b->start->transform().position().y;
            EXPECT_LE(std::abs(rise), 0.5f) << seed;
            crossed += std::abs(rise) > 0.1f;
        }
    }
    // Counted over all eight seeds, because a single draw may leave every belt level.
    EXPECT_GT(crossed, 0);  // still crossed now and then
}

TEST(BeltsHandlerTest, WithoutRandomPairingBeltsKeepTheirEnds) {
    BeltEnv env(json{{"isRandomBelt", false}});
    Rig rig = MakeRig(env, 3, 3);
    rig.handler->Setup();
    for (size_t i = 0; i < rig.belts.size(); ++i) {
        EXPECT_EQ(rig.belts[i]->end.Get(), rig.ownEnds[i]);
        EXPECT_EQ(rig.belts[i]->_generator->bonesCount, 5);
    }
}

TEST(BeltsHandlerTest, FewerConnectorsThanBeltsPairWhatTheyCanAndSaySo) {
    BeltEnv env(json{{"isRandomBelt", true}});
    // The capture has to exist before Setup runs, since the error it looks for is logged there.
    LogCapture log;
    Rig rig = MakeRig(env, 3, 2);
    rig.handler->Setup();
    // An end that is neither the belt's own nor a free one adds to neither count, so the totals
    // below would also expose a wrong connector.
    int paired = 0, own = 0;
    std::set<BeltConnector*> used;
    for (size_t i = 0; i < rig.belts.size(); ++i) {
        BeltConnector* end = rig.belts[i]->end.Get();
        if (end == rig.ownEnds[i]) ++own;
        else if (std::count(rig.freeEnds.begin(), rig.freeEnds.end(), end) == 1) ++paired, used.insert(end);
        // The belt left over is still laid, between its own two connectors.
        EXPECT_TRUE(rig.belts[i]->IsFilled());
    }
    EXPECT_EQ(paired, 2);
    EXPECT_EQ(used.size(), 2u);
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "without a free end connector"));
}

TEST(BeltsHandlerTest, FourBeltsLieFurtherAndFurtherInFront) {
    BeltEnv env(json{{"isRandomBelt", false}});
    Rig rig = MakeRig(env, 4, 0);
    rig.handler->Setup();
    float expected = 0.f;
    for (Belt* b : rig.belts) {
        // This is an exact float comparison, so `expected` is stepped by repeated subtraction (0,
        // -0.1, -0.2, -0.3) instead of being computed as a product, which could round differently.
        EXPECT_EQ(b->_zOffset, expected);
        // The connectors are at z 0 and MakeBelt's default curve is flat at zero, so the z read
        // here comes from the offset alone.
        EXPECT_NEAR(b->Points()[2].z, expected, 1e-6f);
        expected -= 0.1f;
    }
    EXPECT_NEAR(rig.belts[3]->_zOffset, -0.3f, 1e-6f);
}

TEST(BeltsHandlerTest, FastenedBeltsGetDistinctMaterialsWhileThereAreEnough) {
    // The names must match materials that BeltEnv registers with NamedMaterials.
    json three = json::array({{{"name", "Red"}}, {{"name", "Green"}}, {{"name", "Blue"}}});
    for (uint64_t seed : {7u, 8u, 9u, 10u}) {
        BeltEnv env(json{{"isRandomBelt", false}, {"beltMaterials", three}});
        Random::InitState(seed);
        Rig rig = MakeRig(env, 4, 0);
        rig.handler->Setup();
        rig.handler->Fasten(1.f);
        std::set<Material*> firstThree;
        for (int i = 0; i < 3; ++i) firstThree.insert(rig.belts[i]->TightRenderer()->_renderer->sharedMaterial().get());
        EXPECT_EQ(firstThree.size(), 3u) << seed;
        // A null would count as one of the three distinct values, so the size check alone could
        // pass with only two real materials.
        EXPECT_FALSE(firstThree.count(nullptr));
        // With four belts and three materials the last belt has to repeat one of them, not go
        // without.
        EXPECT_TRUE(firstThree.count(rig.belts[3]->TightRenderer()->_renderer->sharedMaterial().get())) << seed;
    }
}

// The buckles at both ends of a belt show its colour from the moment it is laid: each
// connector hears the material the belt tightens in at the launch, whichever end it was paired
// with, and only that one.
TEST(BeltsHandlerTest, BothEndsOfABeltAreToldTheMaterialItTightensIn) {
    json three = json::array({{{"name", "Red"}}, {{"name", "Green"}}, {{"name", "Blue"}}});
    for (uint64_t seed : {1u, 2u, 3u}) {
        BeltEnv env(json{{"isRandomBelt", true}, {"beltMaterials", three}});
        Random::InitState(seed);
        Rig rig = MakeRig(env, 3, 3);
        std::map<BeltConnector*, std::vector<Material*>> heard;
        // The own ends listen too, although pairing replaces all three of them: without a listener
        // their silence would prove nothing.
        for (auto* group : {&rig.ownEnds, &rig.freeEnds})
            for (BeltConnector* c : *group)
                c->onBeltMaterial.AddPersistentListener([&heard, c](const std::shared_ptr<Material>& m) {
                    // Appending instead of overwriting keeps a second call visible, even one with
                    // the same material.
                    heard[c].push_back(m.get());
                });
        // The rig has no list of start connectors, so they are reached through the belts. All
        // listeners go on before Setup so that nothing said there is missed.
        for (Belt* b : rig.belts)
            b->start->onBeltMaterial.AddPersistentListener([&heard, c = b->start.Get()](const std::shared_ptr<Material>& m) {
                heard[c].push_back(m.get());
            });
        rig.handler->Setup();
        rig.handler->Fasten(1.f);
        for (Belt* b : rig.belts) {
            Material* tight = b->TightRenderer()->_renderer->sharedMaterial().get();
            ASSERT_NE(tight, nullptr);
            // Comparing with a one-element list checks both the material and that it was told
            // exactly once.
            for (BeltConnector* c : {b->start.Get(), b->end.Get()})
                EXPECT_EQ(heard[c], std::vector<Material*>{tight}) << seed << " " << c->gameObject().name;
        }
        for (BeltConnector* own : rig.ownEnds) EXPECT_FALSE(heard.count(own)) << "an unused end hears nothing";
    }
}

TEST(BeltsHandlerTest, NoMaterialsLeaveTheTightLinesWithout) {
    BeltEnv env(json{{"isRandomBelt", false}});
    Rig rig = MakeRig(env, 2, 0);
    // Starting from Red makes the null below meaningful: the material was taken away, not merely
    // never set.
    for (Belt* b : rig.belts) b->TightRenderer()->SetMaterial(NamedMaterials::Find("Red"));
    rig.handler->Setup();
    rig.handler->Fasten(1.f);
    for (Belt* b : rig.belts) EXPECT_EQ(b->TightRenderer()->_renderer->sharedMaterial(), nullptr);
}

TEST(BeltsHandlerTest, ConnectorCollidersSwitchOffAndOn) {
    BeltEnv env(json{{"isRandomBelt", false}});
    Rig rig = MakeRig(env, 2, 0);
    rig.handler->Setup();
    // Switching off comes first, so that the enabled state checked at the end is not just the one
    // the colliders started with.
    rig.handler->DisableCollisionForConnectors();
    for (Belt* b : rig.belts)
        for (BeltConnector* c : {b->start.Get(), b->end.Get()}) {
            // MakeConnector puts one box on the Buckle child. The assert also guards the [0] index
            // on the next line.
            ASSERT_EQ(c->Physics()->_colliders.size(), 1u);
            EXPECT_FALSE(c->Physics()->_colliders[0]->enabled());
        }
    rig.handler->EnableCollisionForConnectors();
    for (Belt* b : rig.belts)
        for (BeltConnector* c : {b->start.Get(), b->end.Get()}) EXPECT_TRUE(c->Physics()->_colliders[0]->enabled());
}

TEST(BeltsHandlerTest, RemovalTakesHoldingBeltsOneByOneThenFailsTheLevel) {
    BeltEnv env(json{{"isRandomBelt", false}});
    auto& events = env.StartLevel();
    int defeats = 0;
    events.Defeat.Subscribe([&] { ++defeats; });
    Rig rig = MakeRig(env, 3, 0);
    rig.handler->Setup();
    // The flag is set by hand because this scene has no cargo for a belt to catch.
    rig.belts[0]->IsHolding = true;
    rig.belts[2]->IsHolding = true;  // belt 1 is filled but has caught nothing: it does not count

    rig.handler->TryRemoveRandom();
    // Each negation is 0 or 1, so the sum says that exactly one of the two went. Either may be
    // drawn, so no seed is needed.
    EXPECT_EQ(!rig.belts[0]->IsFilled() + !rig.belts[2]->IsFilled(), 1);
    EXPECT_TRUE(rig.belts[1]->IsFilled());
    rig.handler->TryRemoveRandom();
    EXPECT_FALSE(rig.belts[0]->IsFilled());
    EXPECT_FALSE(rig.belts[2]->IsFilled());
    EXPECT_TRUE(rig.belts[1]->IsFilled());
    // Taking the last holding belt is not yet a defeat; it is the next call, which finds none left
    // to take, that fails the level.
    EXPECT_EQ(defeats, 0);
    EXPECT_TRUE(events.IsStarted);

    rig.handler->TryRemoveRandom();
    EXPECT_EQ(defeats, 1);
    EXPECT_FALSE(events.IsStarted);
    EXPECT_EQ(GameLogic::Instance->LastFailCause(), FailCause::Belts);
    EXPECT_TRUE(rig.belts[1]->IsFilled());  // failing removes nothing
}

TEST(BeltsHandlerTest, RemovalDoesNothingOnceTheLevelIsOver) {
    BeltEnv env(json{{"isRandomBelt", false}});
    auto& events = env.StartLevel();
    int defeats = 0;
    events.Defeat.Subscribe([&] { ++defeats; });
    Rig rig = MakeRig(env, 2, 0);
    rig.handler->Setup();
    rig.belts[0]->IsHolding = true;
    events.IsStarted = false;
    rig.handler->TryRemoveRandom();
    EXPECT_TRUE(rig.belts[0]->IsFilled());
    // Now no belt holds, which in a running level would raise Defeat. The second call checks that
    // this path is closed as well.
    rig.belts[0]->IsHolding = false;
    rig.handler->TryRemoveRandom();
    EXPECT_EQ(defeats, 0);
}

TEST(BeltsHandlerTest, RemoveAllSkipsBeltsAlreadyRemoved) {
    BeltEnv env(json{{"isRandomBelt", false}});
    Rig rig = MakeRig(env, 3, 0);
    rig.handler->Setup();
    rig.handler->Fasten(0.f);
    rig.belts[1]->Unset();
    // A removed belt's line shown again by someone else stays as it is: RemoveAll passes it by.
    rig.belts[1]->TightRenderer()->Enable();
    rig.handler->RemoveAll();
    for (Belt* b : rig.belts) EXPECT_FALSE(b->IsFilled());
    EXPECT_FALSE(rig.belts[0]->TightRenderer()->_renderer->gameObject().activeSelf());
    EXPECT_TRUE(rig.belts[1]->TightRenderer()->_renderer->gameObject().activeSelf());
    EXPECT_FALSE(rig.belts[2]->TightRenderer()->_renderer->gameObject().activeSelf());
    // A frame passes before the search, so points whose destruction is completed during a frame
    // are not counted as left over.
    env.engine->Frame();
    EXPECT_TRUE(env.engine->ActiveScene().FindObjectsOfType<BeltPoint>().empty());
}

TEST(BeltsHandlerTest, TheLevelsBehaviourIsReadByItsTypeAndSharedByEveryPoint) {
    {
        // Each env has its own block because both write the same Belts/P asset: the first must be
        // destroyed, clearing Resources, before the second is built.
        BeltEnv env(json{{"behavior", {{"$type", "SpringBeltPointBehavior"}}}});
        BeltParameters* p = env.Parameters();
        ASSERT_NE(p, nullptr);
        auto* spring = dynamic_cast<SpringBeltPointBehavior*>(p->behavior.get());
        ASSERT_NE(spring, nullptr);
        // The JSON gives only the type, so these numbers are the behaviour's own defaults.
        EXPECT_EQ(spring->_parameters.spring, 1000.f);
        EXPECT_EQ(spring->_parameters.maxDistance, 0.1f);
        EXPECT_EQ(env.Parameters()->behavior.get(), spring);  // one object per asset
    }
    {
        // Building the env only writes the asset. It is read by Parameters(), which is why just
        // that call sits inside the try.
        BeltEnv env(json{{"behavior", {{"$type", "GluedBeltPointBehavior"}}}});
        try {
            env.Parameters();
            ADD_FAILURE() << "an unknown behaviour loaded";
        } catch (const AssetError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Belts/P"), std::string::npos) << what;
            EXPECT_NE(what.find("behavior"), std::string::npos) << what;
            // The message has to offer a type that does exist, besides naming the asset and the
            // field at fault.
            EXPECT_NE(what.find("SpringBeltPointBehavior"), std::string::npos) << what;
        }
    }
}
