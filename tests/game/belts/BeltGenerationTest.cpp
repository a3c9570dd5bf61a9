// Laying a belt's points, joining them, drawing its lines and tightening it.
#include "tests/game/belts/BeltTestSupport.h"

using namespace belttest;

namespace {
constexpr float kEps = 1e-5f;

std::vector<Vector3> WorldPositions(const Belt& belt) { return belt._generator->UpdatePoints(); }
}  // namespace

struct SpacingCase {
    float distance;
    int count;
    float spacing;
};

class BeltSpacingTest : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(BeltSpacingTest, CountSpacingAndEnds) {
    const SpacingCase c = GetParam();
    BeltEnv env;
    auto s = env.MakeConnector("S", {0.f, 1.f, 2.f});
    auto e = env.MakeConnector("E", {c.distance, 1.f, 2.f});
    Belt& belt = env.MakeBelt("Belt", s, e);
    belt.Generate(-0.2f);

    BeltGenerator& g = *belt._generator;
    EXPECT_TRUE(belt.IsFilled());
    ASSERT_EQ(g.bonesCount, c.count);
    ASSERT_EQ(g.Bones.size(), static_cast<size_t>(c.count));
    EXPECT_NEAR(g._accuracy, c.spacing, kEps);
    const auto& points = belt.Points();
    ASSERT_EQ(points.size(), static_cast<size_t>(c.count));
    if (c.count == 0) return;
    // Ends at the connectors themselves; the points between at the level's depth offset
    // (the curve is 0 everywhere).
    EXPECT_NEAR(glm::distance(points.front(), Vector3(0.f, 1.f, 2.f)), 0.f, kEps);
    EXPECT_NEAR(glm::distance(points.back(), Vector3(c.distance, 1.f, 2.f)), 0.f, kEps);
    for (int j = 1; j < c.count - 1; ++j) {
        EXPECT_NEAR(points[j].x, c.spacing * j, kEps) << j;
        EXPECT_NEAR(points[j].y, 1.f, kEps);
        EXPECT_NEAR(points[j].z, 2.f - 0.2f, kEps);
    }
    // The last interval spans two spacings.
    EXPECT_NEAR(points[c.count - 1].x - points[c.count - 2].x, 2.f * c.spacing, kEps);
    // The point objects stand where the positions were laid, under the start connector.
    const auto world = WorldPositions(belt);
    for (int j = 0; j < c.count; ++j) {
        EXPECT_NEAR(glm::distance(world[j], points[j]), 0.f, kEps) << j;
        EXPECT_EQ(g.Bones[j]->transform().parent(), &s.connector->transform());
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, BeltSpacingTest,
                         ::testing::Values(SpacingCase{1.0f, 10, 0.1f}, SpacingCase{1.05f, 10, 0.105f},
                                           SpacingCase{0.05f, 0, 0.1f}));

TEST(BeltGenerationTest, CurveBulgesTowardsNegativeDepth) {
    BeltEnv env;
    auto s = env.MakeConnector("S", {0.f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {2.f, 0.f, 0.f});
    const AnimationCurve curve = AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    Belt& belt = env.MakeBelt("Belt", s, e, curve);
    belt._curveDistance = 3.f;
    belt.Generate(0.f);
    const auto& points = belt.Points();
    const int n = belt._generator->bonesCount;
    ASSERT_EQ(n, 20);
    for (int j = 1; j < n - 1; ++j)
        EXPECT_NEAR(points[j].z, -curve.Evaluate(static_cast<float>(j) / n) * 1.5f, kEps) << j;
}

TEST(BeltGenerationTest, EachPointButTheLastIsFixedToItsSuccessor) {
    BeltEnv env;
    auto s = env.MakeConnector("S", {0.f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {0.5f, 0.f, 0.f});
    Belt& belt = env.MakeBelt("Belt", s, e);
    belt.Generate(0.f);
    const auto& bones = belt._generator->Bones;
    ASSERT_EQ(bones.size(), 5u);
    for (size_t i = 0; i < bones.size(); ++i) {
        auto joints = bones[i]->gameObject().GetAll<FixedJoint>();
        if (i + 1 == bones.size()) {
            EXPECT_TRUE(joints.empty());
            continue;
        }
        ASSERT_EQ(joints.size(), 1u) << i;
        EXPECT_EQ(joints[0]->connectedBody(), bones[i + 1]->gameObject().Get<Rigidbody>());
        EXPECT_EQ(joints[0]->anchor(), Vector3(0.f));
        EXPECT_EQ(joints[0]->connectedAnchor(), Vector3(0.f));
        EXPECT_FALSE(joints[0]->autoConfigureConnectedAnchor());
    }
    // A laid point does not collide and does not look for bones yet.
    for (auto& b : bones) {
        EXPECT_TRUE(b->_collider->isTrigger());
        EXPECT_FALSE(b->_rayDetectState);
        EXPECT_EQ(b->belt(), &belt);
    }
}

TEST(BeltGenerationTest, BucklesTurnToFaceEachOtherAboutTheVerticalOnly) {
    BeltEnv env;
    auto s = env.MakeConnector("S", {0.f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {1.f, 0.5f, 0.f});  // higher: a plain look would tilt them
    Belt& belt = env.MakeBelt("Belt", s, e);
    belt.Generate(0.f);
    const Vector3 a = s.rotator->localEulerAngles();
    const Vector3 b = e.rotator->localEulerAngles();
    EXPECT_NEAR(a.x, 0.f, 1e-3f);
    EXPECT_NEAR(a.z, 0.f, 1e-3f);
    EXPECT_NEAR(a.y, 90.f, 1e-3f);
    EXPECT_NEAR(b.x, 0.f, 1e-3f);
    EXPECT_NEAR(b.z, 0.f, 1e-3f);
    EXPECT_NEAR(b.y, 270.f, 1e-3f);
}

TEST(BeltGenerationTest, PreviewShowsTheDottedLineWithTheLevelsMaterial) {
    BeltEnv env(json{{"dottenMaterial", {{"name", "Dots"}}}});
    auto s = env.MakeConnector("S", {0.f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {1.f, 0.f, 0.f});
    Belt& belt = env.MakeBelt("Belt", s, e);
    belt._tightRenderer->Enable();
    belt.Generate(0.f);
    LineRenderer& dot = *belt._dotRenderer->_renderer;
    EXPECT_TRUE(dot.gameObject().activeSelf());
    EXPECT_FALSE(belt._tightRenderer->_renderer->gameObject().activeSelf());
    EXPECT_EQ(dot.sharedMaterial(), NamedMaterials::Find("Dots"));
    EXPECT_EQ(dot.positions(), belt.Points());
    // The lines are static until the belt is fastened.
    belt._generator->Bones[3]->transform().SetPosition({5.f, 5.f, 5.f});
    env.engine->RunFrames(3);
    EXPECT_EQ(dot.positions(), belt.Points());
}

TEST(BeltGenerationTest, TighteningDrawsThePointsInFrameByFrameThenStops) {
    BeltEnv env(json{{"behavior", nullptr}});
    auto& events = env.StartLevel();
    auto s = env.MakeConnector("S", {0.f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {1.f, 0.f, 0.f});
    Belt& belt = env.MakeBelt("Belt", s, e, AnimationCurve::Constant(0.f, 1.f, 1.f));
    belt.Generate(-0.1f);
    env.engine->Frame();
    const float dt = Time::deltaTime();
    ASSERT_GT(dt, 0.f);

    // Point i at i/n of the way, the bulge 2.5 × value deep behind the depth offset.
    auto expectPlacedFor = [&](float value, const char* when) {
        const auto world = WorldPositions(belt);
        for (int i = 0; i < 10; ++i) {
            EXPECT_NEAR(world[i].x, i / 10.f, kEps) << when << " point " << i;
            EXPECT_NEAR(world[i].z, -0.1f - 2.5f * value, 1e-4f) << when << " point " << i;
        }
    };
    belt.StartTighten(1.f);
    expectPlacedFor(0.5f, "at once");
    EXPECT_TRUE(belt._isNeedToUpdate);
    // Solid once a physics step has carried them to their first place (see the next test).
    for (auto& b : belt._generator->Bones) EXPECT_TRUE(b->_collider->isTrigger());
    env.engine->RunFrames(2);
    for (auto& b : belt._generator->Bones) EXPECT_FALSE(b->_collider->isTrigger());

    env.engine->RunFrames(8);
    expectPlacedFor(0.5f - 10 * 0.2f * dt, "after 10 frames");
    int frames = 10;
    while (belt._isNeedToUpdate && frames < 200) {
        env.engine->Frame();
        ++frames;
    }
    // The value falls from 0.5 to 0.25 at 0.2 a second.
    EXPECT_NEAR(frames * dt, 1.25f, 2 * dt);
    const auto last = WorldPositions(belt);
    EXPECT_NEAR(last[5].z, -0.1f - 2.5f * 0.25f, 2.5f * 0.2f * dt + 1e-4f);

    // Fastened: the lines no longer follow the points.
    LineRenderer& tight = *belt._tightRenderer->_renderer;
    const auto drawn = tight.positions();
    ASSERT_EQ(drawn.size(), 10u);
    belt._generator->Bones[4]->transform().SetPosition({3.f, 3.f, 3.f});
    env.engine->RunFrames(2);
    EXPECT_EQ(tight.positions(), drawn);
    // Until the level ends: then they follow again.
    events.OnEndLevel();
    env.engine->Frame();
    EXPECT_EQ(tight.positions()[4], Vector3(3.f, 3.f, 3.f));
}

// The tightening starts nearer the cargo than the belt was laid, as the game's belts do (laid at a
// bulge of 0.25, tightened from 0.1): its first placement jumps the middle points 0.15 towards the
// cargo. Moved as solid kinematic bodies they would sweep at 7.5 m/s and fling a crate resting just
// behind the place they jump to.
TEST(BeltGenerationTest, TheFirstPlacementOfTheTighteningPushesNothing) {
    BeltEnv env(json{{"behavior", nullptr}});
    env.StartLevel();
    auto s = env.MakeConnector("S", {-0.5f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {0.5f, 0.f, 0.f});
    Belt& belt = env.MakeBelt("Belt", s, e, AnimationCurve::Constant(0.f, 1.f, 1.f));
    belt._curveDistance = 0.5f;
    belt._tighten = {0.001f, 0.2f, 0.02f};  // then on so slowly that only the jump could push
    belt.Generate(0.f);
    ASSERT_NEAR(belt.Points()[5].z, -0.25f, kEps);
    // A crate touching the beads at their first place (their centres at -0.1, radius 0.035).
    GameObject& crate = env.engine->CreateObject("Crate");
    crate.SetLayer(kCargoLayer);
    crate.transform().SetPosition({0.f, 0.f, 0.08f});
    auto& body = crate.Add<Rigidbody>();
    body.SetUseGravity(false);
    crate.Add<BoxCollider>().SetSize({0.6f, 0.3f, 0.3f});
    env.engine->RunFrames(3);  // the points' and the crate's bodies are in the world

    belt.StartTighten(1.f);
    float fastest = 0.f;
    for (int f = 0; f < 10; ++f) {
        env.engine->Frame();
        fastest = std::max(fastest, glm::length(body.velocity()));
    }
    EXPECT_NEAR(WorldPositions(belt)[5].z, -0.1f, 0.01f);
    EXPECT_LT(fastest, 0.05f);
}

TEST(BeltGenerationTest, ADestroyedBeltLeavesTheEndOfTheLevelAlone) {
    BeltEnv env;
    auto& events = env.StartLevel();
    auto s = env.MakeConnector("S", {0.f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {1.f, 0.f, 0.f});
    Belt& belt = env.MakeBelt("Belt", s, e);
    env.engine->Frame();
    const size_t subscribed = events.Ended.SubscriberCount();
    Destroy(belt.gameObject());
    env.engine->Frame();
    EXPECT_EQ(events.Ended.SubscriberCount(), subscribed - 1);
    events.OnEndLevel();  // must not reach the destroyed belt
    env.engine->Frame();
}

// ---------------------------------------------------------------- the drawn lines

struct RendererEnv : BeltEnv {
    BeltRenderer* renderer = nullptr;
    LineRenderer* line = nullptr;
    RendererEnv() {
        GameObject& go = engine->CreateObject("Renderer");
        renderer = &go.Add<BeltRenderer>();
        line = &go.CreateChild("Line").Add<LineRenderer>();
        renderer->_renderer = line;
    }
    static std::vector<Vector3> Line(int n, float z = 0.f) {
        std::vector<Vector3> out;
        for (int i = 0; i < n; ++i) out.emplace_back(static_cast<float>(i), 0.f, z);
        return out;
    }
};

TEST(BeltRendererTest, TimedDrawingAddsAPointPerWaitAndCompletesBeforeTheLast) {
    RendererEnv env;
    env.engine->Frame();
    ASSERT_NEAR(Time::deltaTime(), 1.f / 60.f, 1e-6f);
    int completed = 0;
    // 20 points over "2": a wait of 1/40 s, which at 60 frames a second is two frames.
    env.renderer->UpdatePositionsWithInterval(RendererEnv::Line(20), 2.f, [&] { ++completed; });
    EXPECT_EQ(env.line->positionCount(), 1);
    EXPECT_TRUE(env.renderer->IsDrawing());
    env.engine->RunFrames(2);
    EXPECT_EQ(env.line->positionCount(), 2);
    EXPECT_EQ(env.line->GetPosition(1), Vector3(1.f, 0.f, 0.f));

    // Following the points moves every drawn position except the newest.
    env.renderer->UpdatePositions(RendererEnv::Line(20, 7.f));
    EXPECT_EQ(env.line->positionCount(), 2);
    EXPECT_EQ(env.line->GetPosition(0), Vector3(0.f, 0.f, 7.f));
    EXPECT_EQ(env.line->GetPosition(1), Vector3(1.f, 0.f, 0.f));

    env.engine->RunFrames(35);
    EXPECT_EQ(completed, 0);
    env.engine->RunFrames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(env.line->positionCount(), 19);
    EXPECT_FALSE(env.renderer->IsDrawing());
    // The first update after the drawing draws every point.
    env.renderer->UpdatePositions(RendererEnv::Line(20, 1.f));
    EXPECT_EQ(env.line->positionCount(), 20);
}

TEST(BeltRendererTest, ZeroDurationDrawsEverythingAtOnce) {
    RendererEnv env;
    int completed = 0;
    env.renderer->UpdatePositionsWithInterval(RendererEnv::Line(12), 0.f, [&] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(env.line->positions(), RendererEnv::Line(12));
    EXPECT_FALSE(env.renderer->IsDrawing());
}

TEST(BeltRendererTest, ANewDrawingReplacesTheRunningOne) {
    RendererEnv env;
    int first = 0, second = 0;
    env.renderer->UpdatePositionsWithInterval(RendererEnv::Line(10), 1.f, [&] { ++first; });
    env.engine->RunFrames(4);
    env.renderer->UpdatePositionsWithInterval(RendererEnv::Line(3, 2.f), 100.f, [&] { ++second; });
    EXPECT_EQ(env.line->positionCount(), 1);
    env.engine->RunFrames(60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(BeltRendererTest, ShowingAndHidingLeaveTheLinesOwnFlag) {
    RendererEnv env;
    env.renderer->Disable();
    EXPECT_FALSE(env.line->gameObject().activeSelf());
    EXPECT_TRUE(env.renderer->IsActive());
    env.line->SetEnabled(false);
    env.renderer->Enable();
    EXPECT_TRUE(env.line->gameObject().activeSelf());
    EXPECT_FALSE(env.renderer->IsActive());
}

TEST(BeltRendererTest, UnsetWhileDrawingLeavesTheDrawnPositionsAndHidesTheLine) {
    BeltEnv env(json{{"dottenMaterial", {{"name", "Dots"}}}});
    auto s = env.MakeConnector("S", {0.f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {1.f, 0.f, 0.f});
    Belt& belt = env.MakeBelt("Belt", s, e);
    belt.Generate(0.f);
    belt.StartTighten(0.5f);  // 10 points, a wait of 0.2 s each
    env.engine->RunFrames(30);
    LineRenderer& tight = *belt._tightRenderer->_renderer;
    ASSERT_TRUE(belt._tightRenderer->IsDrawing());
    const auto drawn = tight.positions();
    ASSERT_GE(drawn.size(), 2u);
    belt.Unset();
    EXPECT_FALSE(belt.IsFilled());
    EXPECT_TRUE(belt._generator->Bones.empty());
    EXPECT_FALSE(tight.gameObject().activeSelf());
    env.engine->Frame();  // the belt still follows its (now no) points
    EXPECT_EQ(std::vector<Vector3>(tight.positions().begin(), tight.positions().begin() + drawn.size() - 1),
              std::vector<Vector3>(drawn.begin(), drawn.end() - 1));
    env.engine->RunFrames(120);
    EXPECT_TRUE(env.engine->ActiveScene().FindObjectsOfType<BeltPoint>().empty());
    // The drawing went on to its end and hid the preview.
    EXPECT_FALSE(belt._dotRenderer->_renderer->gameObject().activeSelf());
}

TEST(BeltRendererTest, FasteningShowsTheTightLineAndHidesThePreviewWhenItIsDrawn) {
    BeltEnv env(json{{"behavior", nullptr}});
    env.StartLevel();
    auto s = env.MakeConnector("S", {0.f, 0.f, 0.f});
    auto e = env.MakeConnector("E", {1.f, 0.f, 0.f});
    Belt& belt = env.MakeBelt("Belt", s, e);
    belt.Generate(0.f);
    env.engine->Frame();
    GameObject& dot = belt._dotRenderer->_renderer->gameObject();
    GameObject& tight = belt._tightRenderer->_renderer->gameObject();
    ASSERT_TRUE(dot.activeSelf());
    ASSERT_FALSE(tight.activeSelf());

    belt.StartTighten(1.f);  // 10 points, one every 0.1 s
    EXPECT_TRUE(tight.activeSelf()) << "shown at once";
    EXPECT_EQ(belt._tightRenderer->_renderer->positionCount(), 1) << "and drawn from its first point";
    ASSERT_TRUE(belt._tightRenderer->IsDrawing());
    int frames = 0;
    while (belt._tightRenderer->IsDrawing() && frames < 300) {
        EXPECT_TRUE(dot.activeSelf()) << "the preview stays while the belt is drawn, frame " << frames;
        EXPECT_TRUE(tight.activeSelf()) << frames;
        env.engine->Frame();
        ++frames;
    }
    ASSERT_FALSE(belt._tightRenderer->IsDrawing());
    EXPECT_FALSE(dot.activeSelf()) << "hidden as the drawing completes";
    EXPECT_TRUE(tight.activeSelf());
    env.engine->RunFrames(60);
    EXPECT_FALSE(dot.activeSelf());
    EXPECT_TRUE(tight.activeSelf());
    EXPECT_EQ(belt._tightRenderer->_renderer->positionCount(), 10);
}
