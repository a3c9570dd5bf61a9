// Rigidbody settings and actions: force modes against hand-computed velocities, freeze flags,
// bad input refused with an error naming the object, determinism and world resets.
#include "tests/engine/physicscomponents/PhysicsKit.h"

namespace physicstest {
namespace {

using Bodies = PhysicsFixture;

// One force mode with the velocity it must give. The four expected values all differ, so a mode
// handled as another one fails.
struct ForceCase {
    const char* name;
    ForceMode mode;
    Vector3 expected;  // velocity after one step for a push of (10, 0, 0) on a mass of 2
};

// Each ForceCase runs as its own test, with a fresh fixture and so a fresh body.
class ForceModes : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, OneStepGivesTheHandComputedVelocity) {
    Rigidbody& rb = Ball("Body", {0, 0, 0}, 0.25f, false);
    rb.SetMass(2.f);
    // The push comes before the first frame, when the body is not yet in the world, so it has to
    // be kept until the first step.
    rb.AddForce({10, 0, 0}, GetParam().mode);
    Frames(1);
    EXPECT_TRUE(Near(rb.velocity(), GetParam().expected, 1e-5f));
    // Forces last one step only.
    Frames(1);
    // A push left in place would show here: Force would reach 10 * kDt instead of staying at 5 *
    // kDt.
    EXPECT_TRUE(Near(rb.velocity(), GetParam().expected, 1e-5f));
}

// Force and Impulse are divided by the mass of 2, while the other two ignore it. Force and
// Acceleration act over one step, hence the kDt; Impulse and VelocityChange apply in full at once.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, {10.f / 2.f * kDt, 0, 0}},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, {10.f * kDt, 0, 0}},
                                           ForceCase{"Impulse", ForceMode::Impulse, {10.f / 2.f, 0, 0}},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, {10.f, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, DragSlowsByItsFactorEveryStep) {
    Rigidbody& rb = Ball("Body", {0, 0, 0}, 0.25f, false);
    rb.SetDrag(2.f);
    rb.SetVelocity({1, 0, 0});
    Frames(10);
    // Each step divides the velocity by 1 + drag * kDt, so ten steps give the tenth power of that
    // factor. Multiplying by 1 - drag * kDt instead would give a slightly lower speed.
    EXPECT_NEAR(rb.velocity().x, std::pow(1.f / (1.f + 2.f * kDt), 10.f), 1e-5f);
}

TEST_F(Bodies, FrozenAxesNeitherMoveNorTurn) {
    Rigidbody& rb = Ball("Body", {0, 5, 0});
    rb.SetConstraints(Freeze::PositionY | Freeze::RotationZ);
    rb.AddForce({1, 0, 0}, ForceMode::VelocityChange);
    // The turn about z must be swallowed by the freeze. The one about y is the control: it shows
    // that torques still work on an axis left free.
    rb.AddTorque({0, 0, 5}, ForceMode::VelocityChange);
    rb.AddTorque({0, 2, 0}, ForceMode::VelocityChange);
    Frames(20);
    EXPECT_NEAR(rb.position().y, 5.f, 1e-6f);  // gravity has no grip on a frozen y
    EXPECT_NEAR(rb.position().x, 20 * kDt, 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().z, 0.f, 1e-6f);
    EXPECT_GT(rb.angularVelocity().y, 1.f);
    // Unfrozen, it falls.
    rb.SetConstraints(Freeze::None);
    Frames(5);
    EXPECT_LT(rb.position().y, 5.f - 0.01f);
}

// Early gets its settings before its first frame and Late after it, so both ways of passing a
// setting to the world are covered.
TEST_F(Bodies, SettingsBeforeAndAfterTheBodyExistsAgree) {
    Rigidbody& early = Ball("Early", {0, 0, 0});
    early.SetMass(3.f);
    early.SetDrag(0.5f);
    early.SetUseGravity(false);
    early.SetVelocity({0, 1, 0});
    Rigidbody& late = Ball("Late", {5, 0, 0});
    Frames(1);  // now in the world with the defaults
    late.SetMass(3.f);
    late.SetDrag(0.5f);
    late.SetUseGravity(false);
    // This also replaces the downward speed Late picked up from gravity during its first frame.
    late.SetVelocity({0, 1, 0});
    Frames(4);
    for (Rigidbody* rb : {&early, &late}) {
        // Read from the world, not from the component, to show that the settings arrived. Exact
        // comparison is fine because 3 and 0.5 have exact float forms.
        EXPECT_EQ(World().GetMass(rb->bodyId()), 3.f);
        EXPECT_EQ(World().GetDrag(rb->bodyId()), 0.5f);
        EXPECT_FALSE(World().GetUseGravity(rb->bodyId()));
    }
    const float slowed = 1.f / (1.f + 0.5f * kDt);
    // Early has had drag for all five steps, Late only for the four after its settings were made,
    // hence the different powers.
    EXPECT_NEAR(early.velocity().y, std::pow(slowed, 5.f), 1e-5f);
    EXPECT_NEAR(late.velocity().y, std::pow(slowed, 4.f), 1e-5f);
}

// Bad values: refused with an error that names the object, and the world goes on.
struct BadCase {
    const char* name;
    std::function<void(Rigidbody&)> apply;
    // Text the log must contain. The NaN mass case looks only for "mass", since the way NaN is
    // printed varies between platforms.
    const char* message;
};

class BadInput : public PhysicsFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, IsRefusedNamingTheObjectAndTheWorldKeepsSimulating) {
    Rigidbody& bad = Ball("Victim", {0, 5, 0});
    Rigidbody& bystander = Ball("Bystander", {3, 5, 0});
    bad.SetVelocity({1, 0, 0});
    Frames(2);
    LogCapture log;
    GetParam().apply(bad);
    // The log is read after these frames, so an error may come from the call itself or from a
    // later frame that picks up the value.
    Frames(10);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Victim'")) << "no error naming the object";
    EXPECT_TRUE(log.Contains(GetParam().message));
    // Nothing of the bad value reached the world.
    EXPECT_TRUE(Vec::IsFinite(bad.position()));
    EXPECT_TRUE(Vec::IsFinite(bad.velocity()));
    EXPECT_TRUE(Vec::IsFinite(bad.transform().position()));
    EXPECT_EQ(World().GetMass(bad.bodyId()), 1.f);
    EXPECT_NEAR(bad.velocity().x, 1.f, 1e-5f);
    // Velocity is updated before position, so step n falls n * g * kDt * kDt. Over the 2 + 10
    // frames that adds up to 1 + 2 + ... + 12 = 78 such units.
    EXPECT_NEAR(bystander.position().y, 5.f - 9.81f * kDt * kDt * (12 * 13 / 2), 1e-3f);
}

// Comparisons such as mass <= 0 are false for NaN, so a plain range check lets it through; that is
// why it has cases of its own.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(BadCase{"ZeroMass", [](Rigidbody& rb) { rb.SetMass(0.f); }, "mass 0"},
                      BadCase{"NegativeMass", [](Rigidbody& rb) { rb.SetMass(-2.f); }, "mass -2"},
                      BadCase{"NaNMass", [](Rigidbody& rb) { rb.SetMass(kNaN); }, "mass"},
                      BadCase{"NaNVelocity", [](Rigidbody& rb) { rb.SetVelocity({kNaN, 0, 0}); }, "velocity"},
                      BadCase{"InfiniteForce", [](Rigidbody& rb) { rb.AddForce({0, kInf, 0}); }, "force"},
                      BadCase{"InfiniteTorque", [](Rigidbody& rb) { rb.AddTorque({kInf, 0, 0}); }, "torque"},
                      BadCase{"NaNMove", [](Rigidbody& rb) { rb.MovePosition({kNaN, 0, 0}); }, "position"},
                      BadCase{"NaNTransform",
                              [](Rigidbody& rb) { rb.transform().SetPosition({0, kNaN, 0}); }, "position"},
                      BadCase{"NegativeDrag", [](Rigidbody& rb) { rb.SetDrag(-1.f); }, "drag"},
                      BadCase{"SelfConnectedJoint",
                              [](Rigidbody& rb) { rb.gameObject().Add<SpringJoint>().SetConnectedBody(&rb); },
                              "connected to its own body"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, MaterialsChangeHowItBounces) {
    for (float bounce : {0.f, 0.8f}) {
        BoxCollider& ground = Ground();
        PhysicsMaterial m;
        m.bounciness = bounce;
        // With Maximum the larger of the two values counts, so the ground's 0.8 holds even if the
        // ball's own is lower.
        m.bounceCombine = CombineMode::Maximum;
        ground.SetMaterial(m);
        Rigidbody& ball = Ball("Ball", {0, 2, 0});
        float highestAfterLanding = 0.f;
        bool landed = false;
        for (int i = 0; i < 150; ++i) {
            Frames(1);
            // Moving up means it has bounced. Heights count only from then on, because the ball
            // starts at 2, already above the limit of 1 checked below.
            if (ball.velocity().y > 0.5f) landed = true;
            if (landed) highestAfterLanding = std::max(highestAfterLanding, ball.position().y);
        }
        // A rebound keeps the square of the bounciness as height: 0.64 of a drop from 2 brings the
        // ball back above 1.28, less small losses.
        if (bounce > 0.f) EXPECT_GT(highestAfterLanding, 1.f);
        else EXPECT_FALSE(landed);
        // Both must go before the next pass, or its ball would meet two grounds with different
        // materials.
        Destroy(ground.gameObject());
        Destroy(ball.gameObject());
        Frames(1);
    }
}

// ---------------------------------------------------------------------------------------------
// Determinism and resets

// A small scene with every kind of piece: falling bodies, a compound, a joint, a kinematic mover.
void BuildMixedScene(Engine& e) {
    auto& ground = e.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.Add<BoxCollider>().SetSize({20, 1, 20});
    for (int i = 0; i < 6; ++i) {
        auto& b = e.CreateObject("Ball" + std::to_string(i));
        // Neighbours start about 0.5 apart, more than the 0.4 of two radii, so none overlap at
        // first. Sideways they are only about 0.22 apart, so they can land on each other.
        b.transform().SetPosition({0.2f * float(i) - 0.5f, 1.f + 0.45f * float(i), 0.1f * float(i)});
        b.Add<SphereCollider>().SetRadius(0.2f);
        b.Add<Rigidbody>().SetAngularVelocity({1, 2, 3});
    }
    auto& cart = e.CreateObject("Cart");
    cart.transform().SetPosition({2, 1, 0});
    cart.Add<Rigidbody>().SetMass(2.f);
    for (float x : {-0.5f, 0.5f}) {
        // The wheels have colliders but no Rigidbody, so they become shapes of the cart's body.
        auto& w = e.CreateObject("Wheel", &cart.transform());
        w.transform().SetLocalPosition({x, 0, 0});
        w.Add<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
    }
    auto& hang = e.CreateObject("Hanging");
    hang.transform().SetPosition({-2, 3, 0});
    hang.Add<SphereCollider>().SetRadius(0.1f);
    hang.Add<Rigidbody>().SetVelocity({2, 0, 0});
    auto& spring = hang.Add<SpringJoint>();
    spring.SetAutoConfigureConnectedAnchor(false);
    // With no connected body this is a point in the world, 1 above the start. The maximum distance
    // is 0.5, so the spring is stretched from the first step.
    spring.SetConnectedAnchor({-2, 4, 0});
    spring.SetSpring(1000.f);
    spring.SetMaxDistance(0.5f);
    auto& pusher = e.CreateObject("Pusher");
    pusher.transform().SetPosition({-1, 0.3f, 0});
    pusher.Add<BoxCollider>().SetSize({0.2f, 0.6f, 2});
    pusher.Add<Rigidbody>().SetIsKinematic(true);
}

uint64_t RunMixedScene(int frames) {
    Engine e;
    Application::SetTargetFrameRate(60);  // steps and frames out of step, as in the game
    BuildMixedScene(e);
    for (int i = 0; i < frames; ++i) {
        // Moved by its transform every frame, whether or not that frame has a step.
        if (auto* p = e.ActiveScene().Find("Pusher")) p->transform().Translate({0.01f, 0, 0});
        e.Frame();
    }
    return e.StateHash();
}

TEST(PhysicsDeterminism, TheSameSceneTwiceGivesTheSameStateHash) {
    const uint64_t first = RunMixedScene(240);
    EXPECT_EQ(first, RunMixedScene(240));
    // Without this, a hash that returned a constant would pass the check above.
    EXPECT_NE(first, RunMixedScene(239));  // the hash does see the motion
}

TEST_F(Bodies, ResetWorldReplaysLikeAFreshWorld) {
    // Run a scene, reset, rebuild it in the same engine: it plays exactly as the first time.
    auto play = [&] {
        BuildMixedScene(engine);
        Frames(100);
        // Taken before the scene is cleared, or it would describe an empty scene.
        const uint64_t hash = engine.StateHash();
        // The loop walks a copy of the roots, so it does not depend on the engine's own list
        // staying unchanged while objects are destroyed.
        for (Transform* root : std::vector<Transform*>(engine.ActiveScene().Roots())) Destroy(root->gameObject());
        Frames(1);
        return hash;
    };
    const uint64_t first = play();
    Physics::ResetWorld();
    EXPECT_EQ(play(), first);
}

TEST_F(Bodies, ResetWorldKeepsLiveBodiesMoving) {
    Rigidbody& rb = Ball("Ball", {0, 0, 0}, 0.25f, false);
    rb.SetVelocity({1, 0, 0});
    Frames(5);
    Physics::ResetWorld();
    Frames(5);
    // Ten steps at speed 1, five on each side of the reset. A body that lost its velocity in the
    // reset would stop at 5 * kDt.
    EXPECT_TRUE(Near(rb.position(), {10 * kDt, 0, 0}, 1e-4f));
    EXPECT_TRUE(Near(rb.velocity(), {1, 0, 0}, 1e-5f));
}

TEST(PhysicsScenes, ANewSceneStartsWithAFreshWorld) {
    Engine e;
    e.RegisterScene(0, "A", [](Scene& s) {
        auto& b = s.Create("Ball");
        b.Add<SphereCollider>();
        b.Add<Rigidbody>();
    });
    e.RegisterScene(1, "B", [](Scene& s) { s.Create("Empty"); });
    e.LoadSceneNow(0);
    e.RunFrames(3);
    EXPECT_EQ(Physics::world().BodyCount(), 1);
    e.LoadScene(1);
    e.RunFrames(2);
    // Scene B has no bodies, so anything above 0 would be left over from scene A.
    EXPECT_EQ(Physics::world().BodyCount(), 0);
    e.LoadScene(0);
    e.RunFrames(3);  // at 60 frames a second not every frame has a step
    EXPECT_EQ(Physics::world().BodyCount(), 1);
}

}  // namespace
}  // namespace physicstest
