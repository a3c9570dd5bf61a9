// Stability at the game's values, fast small bodies, and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/HumanoidRagdoll.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace engine::testing {
namespace {

// How far past its limits a joint is, in degrees (0 when within them).
float LimitExcess(const Vector3& angles, const CharacterLimits& l) {
    float excess = 0.f;
    excess = std::max(excess, l.lowTwist.limit - angles.x);
    excess = std::max(excess, angles.x - l.highTwist.limit);
    excess = std::max(excess, std::fabs(angles.y) - l.swing1.limit);
    excess = std::max(excess, std::fabs(angles.z) - l.swing2.limit);
    return excess;
}

TEST(Ragdoll, DroppedOntoAPlatformStaysFiniteWithinItsLimitsAndComesToRest) {
    PhysicsWorld w;
    ShapeDef platform;
    platform.geometry = ShapeGeometry::Box({1.5f, 0.25f, 1.f});
    platform.center = {0, -0.25f, 0};
    platform.userId = 1000;
    w.CreateShape({}, platform);
    const Ragdoll r = BuildRagdoll(w, {0.2f, 1.5f, 0.1f});
    // Tip it so it lands on a shoulder and folds rather than standing.
    for (int i = 0; i < kRagdollBones; ++i) w.SetAngularVelocity(r.bones[i], {2, 0, 3});

    const auto& bones = HumanoidBones();
    float landingExcess = 0.f, restingExcess = 0.f;
    for (int step = 0; step < 500; ++step) {  // 10 s at 50 Hz
        w.Step(kDt);
        for (int i = 0; i < kRagdollBones; ++i) {
            ASSERT_TRUE(Vec::IsFinite(w.GetPosition(r.bones[i]))) << bones[i].name << " step " << step;
            ASSERT_TRUE(Vec::IsFinite(w.GetLinearVelocity(r.bones[i]))) << bones[i].name;
        }
        for (int i = 1; i < kRagdollBones; ++i) {
            const float excess = LimitExcess(w.GetCharacterAngles(r.joints[i]), bones[i].limits);
            (step < 150 ? landingExcess : restingExcess) = std::max(step < 150 ? landingExcess : restingExcess, excess);
        }
    }
    // Landing at 5 m/s, the iterative solver lets a light limb past its limit for a few steps;
    // once down, every joint is within its limits.
    EXPECT_LT(landingExcess, 40.f);
    EXPECT_LT(restingExcess, 4.f);
    for (int i = 0; i < kRagdollBones; ++i) {
        EXPECT_TRUE(w.IsSleeping(r.bones[i])) << bones[i].name << " still moving";
        EXPECT_GT(w.GetPosition(r.bones[i]).y, -0.05f) << bones[i].name << " fell through";
    }
    // Every joint still holds its bones together.
    for (int i = 1; i < kRagdollBones; ++i) {
        const Vector3 a = w.GetPosition(r.bones[i]) + w.GetRotation(r.bones[i]) * (bones[i].joint - bones[i].center);
        const int p = bones[i].parent;
        const Vector3 b = w.GetPosition(r.bones[p]) + w.GetRotation(r.bones[p]) * (bones[i].joint - bones[p].center);
        EXPECT_LT(glm::length(a - b), 0.01f) << bones[i].name;
    }
}

// Forty links of mass 0.05 on springs of 1000 (the belt's values), hung from a fixed point.
std::vector<BodyId> Chain(PhysicsWorld& w, bool hanging, float drag) {
    std::vector<BodyId> links;
    for (int i = 0; i < 40; ++i) {
        BodyDef def;
        def.position = hanging ? Vector3(0, 5 - 0.075f * float(i + 1), 0) : Vector3(0.05f * float(i + 1), 5, 0);
        def.mass = 0.05f;
        def.drag = drag;
        links.push_back(w.CreateBody(def));
        ShapeDef shape;
        shape.geometry = ShapeGeometry::Sphere(0.015f);
        w.CreateShape(links.back(), shape);
        SpringJointDef joint;
        joint.body = links.back();
        joint.connectedBody = i == 0 ? BodyId{} : links[size_t(i) - 1];
        joint.autoConfigureConnectedAnchor = false;
        joint.connectedAnchor = i == 0 ? Vector3(0, 5, 0) : Vector3(0.f);
        joint.settings = {1000.f, 0.1f, 0.f, 0.05f, 0.025f};
        w.CreateSpringJoint(joint);
    }
    return links;
}

TEST(Chain, FortySmallBodiesOnStiffSpringsStayBoundedForTenThousandSteps) {
    // Released horizontally, it falls, whips and swings. Springs store energy but never make
    // it: motion plus height never exceeds what the chain started with.
    PhysicsWorld w;
    const std::vector<BodyId> links = Chain(w, false, 0.f);
    auto energy = [&] {
        double e = 0;
        for (const BodyId link : links) {
            const Vector3 p = w.GetPosition(link), v = w.GetLinearVelocity(link);
            e += 0.05 * (9.81 * p.y + 0.5 * glm::dot(v, v));
        }
        return e;
    };
    const double start = energy();
    double most = -1e30;
    float reach = 0.f;
    for (int step = 0; step < 10000; ++step) {
        w.Step(kDt);
        for (const BodyId link : links) {
            const Vector3 p = w.GetPosition(link);
            ASSERT_TRUE(Vec::IsFinite(p) && Vec::IsFinite(w.GetLinearVelocity(link))) << "step " << step;
            reach = std::max(reach, glm::length(p - Vector3(0, 5, 0)));
        }
        most = std::max(most, energy());
    }
    EXPECT_LE(most, start + 0.01 * std::fabs(start));
    EXPECT_LT(reach, 8.f);  // 3.4 at rest; swinging stretches it
}

TEST(Chain, HangingAtRestStretchesByItsWeight) {
    // Each link holds the links below it: the links' own 0.075 plus (n - i) m g / k, in all
    // 40 x 0.075 + 0.05 x 9.81 x (40 x 41 / 2) / 1000 = 3.402.
    PhysicsWorld w;
    const std::vector<BodyId> links = Chain(w, true, 1.f);
    StepN(w, 1000);
    EXPECT_NEAR(5.f - w.GetPosition(links.back()).y, 3.402f, 0.03f);
    EXPECT_TRUE(w.IsSleeping(links.back()));
}

// What a continuous body is swept against: anything that stands still in the step, a static
// shape or a kinematic body (the rocket's walls), not another dynamic body.
TEST(Continuous, SmallFastSphereDoesNotTunnelThroughAThinWallThatStandsStill) {
    enum class Wall { Static, Kinematic };
    for (Wall kind : {Wall::Static, Wall::Kinematic}) {
        for (bool continuous : {false, true}) {
            SCOPED_TRACE(std::string(kind == Wall::Static ? "static" : "kinematic") + (continuous ? ", swept" : ""));
            PhysicsWorld w(NoGravity());
            const Vector3 half{1, 1, 0.1f};  // 0.2 thick
            if (kind == Wall::Static) {
                ShapeDef wall;
                wall.geometry = ShapeGeometry::Box(half);
                wall.center = {0, 0, 2};
                w.CreateShape({}, wall);
            } else {
                Box(w, {0, 0, 2}, half, 1.f, 0, BodyType::Kinematic);
            }
            BodyDef def;
            def.position = {0, 0, 0};
            def.linearVelocity = {0, 0, 30};  // 0.6 a step: three wall thicknesses
            def.continuous = continuous;
            const BodyId ball = w.CreateBody(def);
            ShapeDef shape;
            shape.geometry = ShapeGeometry::Sphere(0.05f);
            w.CreateShape(ball, shape);
            StepN(w, 20);
            if (continuous) { EXPECT_LT(w.GetPosition(ball).z, 1.9f); }
            else EXPECT_GT(w.GetPosition(ball).z, 2.1f);  // shows the wall is thin enough to matter
        }
    }
}

// Two swept balls flying one just behind the other, as the bones of a falling body do: the one
// behind is not stopped at where the one in front was when the step began.
TEST(Continuous, BodiesMovingTogetherDoNotHoldEachOtherBack) {
    PhysicsWorld w(NoGravity());
    BodyId balls[2];
    for (int i = 0; i < 2; ++i) {
        BodyDef def;
        def.position = {0, 0, 0.15f * float(i)};  // 5 cm apart, surface to surface
        def.linearVelocity = {0, 0, 30};
        def.continuous = true;
        balls[i] = w.CreateBody(def);
        ShapeDef shape;
        shape.geometry = ShapeGeometry::Sphere(0.05f);
        w.CreateShape(balls[i], shape);
    }
    StepN(w, 10);
    EXPECT_NEAR(w.GetPosition(balls[0]).z, 6.f, 1e-3f);
    EXPECT_NEAR(w.GetPosition(balls[1]).z - w.GetPosition(balls[0]).z, 0.15f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Determinism: the same inputs in the same order give the same bytes.

void BuildScene(PhysicsWorld& w) {
    Ground(w, 1000);
    BuildRagdoll(w, {0, 1, 0}, 0);
    BuildRagdoll(w, {1.5f, 2, 0.5f}, 100);
    for (int i = 0; i < 10; ++i) Sphere(w, {0.3f * float(i) - 1.f, 3.f + 0.4f * float(i), 0.2f}, 0.1f, 0.2f, 200 + i);
    BodyId previous;
    for (int i = 0; i < 10; ++i) {
        BodyDef def;
        def.position = {-2.f + 0.05f * float(i), 3, 0};
        def.mass = 0.05f;
        const BodyId link = w.CreateBody(def);
        ShapeDef shape;
        shape.geometry = ShapeGeometry::Sphere(0.02f);
        w.CreateShape(link, shape);
        SpringJointDef joint;
        joint.body = link;
        joint.connectedBody = previous;
        joint.autoConfigureConnectedAnchor = !previous;
        joint.settings = {1000.f, 0.1f, 0.f, 0.05f, 0.025f};
        w.CreateSpringJoint(joint);
        previous = link;
    }
}

std::vector<unsigned char> Record(PhysicsWorld& w, int steps) {
    BodyId pelvis;
    for (uint32_t g = 0; g < 3; ++g)
        if (w.IsValid(BodyId{1, g})) pelvis = BodyId{1, g};
    std::vector<unsigned char> bytes;
    for (int s = 0; s < steps; ++s) {
        // Inputs during the run too: a push every so often.
        if (s % 50 == 10) w.AddForce(pelvis, {0, 3, 1}, ForceMode::VelocityChange);
        w.Step(kDt);
        for (uint32_t i = 1; i <= 200; ++i) {
            // Walk every slot; generations are the same in both runs.
            for (uint32_t g = 0; g < 3; ++g) {
                const BodyId id{i, g};
                if (!w.IsValid(id)) continue;
                const Vector3 p = w.GetPosition(id);
                const Quaternion q = w.GetRotation(id);
                const unsigned char* pb = reinterpret_cast<const unsigned char*>(&p);
                const unsigned char* qb = reinterpret_cast<const unsigned char*>(&q);
                bytes.insert(bytes.end(), pb, pb + sizeof(p));
                bytes.insert(bytes.end(), qb, qb + sizeof(q));
            }
        }
        for (const ContactEvent& e : w.ContactEvents()) {
            const unsigned char* eb = reinterpret_cast<const unsigned char*>(&e.shapeUserA);
            bytes.insert(bytes.end(), eb, eb + 16);
        }
    }
    return bytes;
}

TEST(Determinism, TwoRunsAndAResetWorldGiveTheSameBytes) {
    std::vector<unsigned char> first, second, afterReset;
    {
        PhysicsWorld w;
        BuildScene(w);
        first = Record(w, 300);
    }
    {
        PhysicsWorld w;
        BuildScene(w);
        second = Record(w, 300);
    }
    {
        PhysicsWorld w;
        BuildScene(w);
        Record(w, 120);  // a level played part way, then a new one from scratch
        const BodyId old{1, 0};
        ASSERT_TRUE(w.IsValid(old));
        w.Reset();
        EXPECT_FALSE(w.IsValid(old));
        EXPECT_EQ(w.BodyCount(), 0);
        EXPECT_TRUE(w.ContactEvents().empty());
        BuildScene(w);
        afterReset = Record(w, 300);
    }
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
    // After a reset the handles' generations differ, so compare what the bodies did, not ids.
    EXPECT_EQ(first.size(), afterReset.size());
    EXPECT_TRUE(first == afterReset);
}

}  // namespace
}  // namespace engine::testing
