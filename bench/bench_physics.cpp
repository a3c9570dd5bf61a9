// The physics server's step against bare Bullet, side by side in one run.
//
// The reference scene: 4 ragdolls of 13 bones, 4 chains of 40 spring-jointed points that each
// cast one ray per step, a rocket-like compound (a capsule hull, a nose and three fins) and a
// ground box, stepped 2000 times at 50 Hz. The baseline builds the same bodies, joints and rays
// with the same settings straight in Bullet: the same constraint classes (the soft spring needs
// its solver, so both worlds use it), the same damping, sleep thresholds, filters and friction.
// What is left between the two is our layer: handles, queued forces and moves, drag, the
// finiteness check, ray filtering and the contact report.
//
// Prints `figure physics_vs_bullet <ratio>` (ours / Bullet, goal <= 1.15) and
// `figure physics_step_us <microseconds per step, ours>`, plus the allocations our layer makes
// per step (counted with a replacement operator new; Bullet allocates through its own allocator).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/CharacterConstraint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SoftSpringConstraint.h"
#include "tests/engine/physics/HumanoidRagdoll.h"

#include "bench/AllocationCounter.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// One set of constants, placement functions and rocket parts feeds two builders, BuildOurs and
// BuildBullet, which add ground, ragdolls, chains and rocket in the same order. A step in either
// scene first casts a ray from each chain point at its present position, then advances the world
// once. RunOurs and RunBullet build a fresh scene before starting the clock, zero the shared hit
// counter and time all the steps; main takes turns between them and prints the ratio. A change to
// one builder or step has to be mirrored in the other, or the ratio compares different work.
constexpr int kSteps = 2000;
constexpr float kDt = 0.02f;
constexpr int kRagdolls = 4;
constexpr int kChains = 4;
constexpr int kLinks = 40;
constexpr int kCargoLayer = 1;  // bones and the rocket: what the chain points' rays look for
constexpr int kPointLayer = 2;
constexpr float kRayLength = 100.f;
constexpr float kLinkSpacing = 0.05f;
const SpringSettings kBeltSpring{1000.f, 0.1f, 0.f, 0.05f, 0.025f};
constexpr float kAngularDrag = 0.05f;
constexpr float kSleepThreshold = 0.005f;

// The dolls start apart and at rising heights, so they land at different times: r = 0 stands at
// (-3, 0.6, 0), r = 3 at (3, 1.5, 0).
Vector3 RagdollFeet(int r) { return {-3.f + 2.f * float(r), 0.6f + 0.3f * float(r), 0.f}; }
Vector3 RagdollSpin(int r) { return {1.5f - float(r), 0.5f * float(r), 2.f - 0.7f * float(r)}; }
// The hooks lie at z = -1 and the rays run along +z, so they cross the z = 0 plane where the dolls
// and the rocket start.
Vector3 ChainHook(int c) { return {-3.5f + 2.f * float(c), 2.5f, -1.f}; }
// A chain starts stretched out level along x and swings down from there. Link 0 is 0.05 from the
// hook and link 39 is 2.0 from it, which is also the gap between neighbouring hooks.
Vector3 LinkStart(int c, int i) { return ChainHook(c) + Vector3(kLinkSpacing * float(i + 1), 0.f, 0.f); }

// The rocket: a capsule hull standing on three fins, with a nose box, resting on the ground.
struct RocketPart {
    ShapeGeometry geometry;
    Vector3 center;
};
// Built on the first call and shared by both scenes. The fins reach down to y = 0 (centre 0.3,
// half height 0.3) and the hull only to 0.3, so the rocket stands on its fins, starting 0.01 above
// the ground.
const std::vector<RocketPart>& RocketParts() {
    static const std::vector<RocketPart> parts = {
        {ShapeGeometry::Capsule(0.4f, 2.4f), {0, 1.5f, 0}},
        {ShapeGeometry::Box({0.25f, 0.2f, 0.25f}), {0, 2.85f, 0}},
        {ShapeGeometry::Box({0.35f, 0.3f, 0.05f}), {0.55f, 0.3f, 0}},
        {ShapeGeometry::Box({0.35f, 0.3f, 0.05f}), {-0.3f, 0.3f, 0.48f}},
        {ShapeGeometry::Box({0.35f, 0.3f, 0.05f}), {-0.3f, 0.3f, -0.48f}},
    };
    return parts;
}
const Vector3 kRocketAt{5.f, 0.01f, 0.f};
constexpr float kRocketMass = 10.f;

// ---------------------------------------------------------------------------------------------
// Ours

struct OurScene {
    std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
    std::vector<BodyId> points;
};

OurScene BuildOurs() {
    OurScene s;
    PhysicsWorld& w = *s.world;
    ShapeDef ground;
    ground.geometry = ShapeGeometry::Box({20, 0.5f, 20});
    ground.center = {0, -0.5f, 0};
    // The empty body id makes this a shape with no body of its own; the baseline uses a static
    // collision object for it. The top face is at y = 0: centre -0.5 plus half height 0.5.
    w.CreateShape({}, ground);

    for (int r = 0; r < kRagdolls; ++r) {
        const testing::Ragdoll doll = testing::BuildRagdoll(w, RagdollFeet(r), uint64_t(100 * r), kAngularDrag, kCargoLayer);
        for (const BodyId bone : doll.bones) w.SetAngularVelocity(bone, RagdollSpin(r));
    }
    for (int c = 0; c < kChains; ++c) {
        // Empty for the first link of a chain, which is how the joint below tells the hook from a
        // neighbour.
        BodyId previous;
        for (int i = 0; i < kLinks; ++i) {
            BodyDef def;
            def.position = LinkStart(c, i);
            def.mass = 0.05f;
            def.angularDrag = kAngularDrag;
            const BodyId link = w.CreateBody(def);
            ShapeDef shape;
            shape.geometry = ShapeGeometry::Sphere(0.015f);
            shape.layer = kPointLayer;
            w.CreateShape(link, shape);
            SpringJointDef joint;
            joint.body = link;
            joint.connectedBody = previous;
            joint.autoConfigureConnectedAnchor = false;
            // The first link is tied to a fixed point in world space, each later one to the centre
            // of the link before it.
            joint.connectedAnchor = previous ? Vector3(0.f) : ChainHook(c);
            joint.settings = kBeltSpring;
            w.CreateSpringJoint(joint);
            s.points.push_back(link);
            previous = link;
        }
    }
    BodyDef rocket;
    rocket.position = kRocketAt;
    rocket.mass = kRocketMass;
    rocket.angularDrag = kAngularDrag;
    const BodyId body = w.CreateBody(rocket);
    for (const RocketPart& part : RocketParts()) {
        ShapeDef shape;
        shape.geometry = part.geometry;
        shape.center = part.center;
        shape.layer = kCargoLayer;
        w.CreateShape(body, shape);
    }
    return s;
}

// The registered benchmarks add to this too, so each measured run sets it to zero before its first
// step.
long g_hits = 0;  // rays that met cargo, to show both scenes do the same work

// The filter mask is 1 << 1 = 2, so a ray that starts in the middle of a chain point, on layer 2,
// meets neither that point nor the other links. Casting comes before the step in both scenes, so
// the rays see the positions the previous step left.
void StepOurs(OurScene& s) {
    const QueryFilter cargo{1u << kCargoLayer, false};
    RayHit hit;
    int hits = 0;
    for (const BodyId point : s.points)
        hits += s.world->RayCast(s.world->GetPosition(point), {0, 0, 1}, kRayLength, hit, cargo);
    g_hits += hits;
    s.world->Step(kDt);
}

// ---------------------------------------------------------------------------------------------
// Bare Bullet, the same scene

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

// Gives null for kinds other than box, sphere and capsule. Body and the compound use the result
// without a check, so bones and rocket parts must stay within these three.
std::unique_ptr<btCollisionShape> BulletShape(const ShapeGeometry& g) {
    switch (g.type) {
        case ShapeType::Box: return std::make_unique<btBoxShape>(Bt(g.halfExtents));
        case ShapeType::Sphere: return std::make_unique<btSphereShape>(g.radius);
        case ShapeType::Capsule: {
            // Bullet measures a capsule between the centres of its end caps, while our height
            // includes the caps: the hull's 2.4 with radius 0.4 becomes 1.6.
            const float cylinder = g.height - 2.f * g.radius;
            if (g.axis == Axis::X) return std::make_unique<btCapsuleShapeX>(g.radius, cylinder);
            if (g.axis == Axis::Z) return std::make_unique<btCapsuleShapeZ>(g.radius, cylinder);
            return std::make_unique<btCapsuleShape>(g.radius, cylinder);
        }
        default: return nullptr;
    }
}

// Used to share out the rocket's mass. Whatever is not a box or a sphere is taken as a capsule, a
// cylinder plus one full sphere for the two caps; the hull comes to about 1.07.
float Volume(const ShapeGeometry& g) {
    const float pi = 3.14159265f;
    if (g.type == ShapeType::Box) return 8.f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
    if (g.type == ShapeType::Sphere) return 4.f / 3.f * pi * g.radius * g.radius * g.radius;
    return pi * g.radius * g.radius * (g.height - 2.f * g.radius) + 4.f / 3.f * pi * g.radius * g.radius * g.radius;
}

// Member order matters: the dispatcher takes the configuration's address and the world takes those
// of the four members before it, so they must be built first and destroyed last.
struct BulletScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    SoftRowSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Stands for the world at the far end of a chain's first spring. It has no mass and sits at
    // the origin unrotated, so an anchor given in its frame is a world position.
    btRigidBody fixedBody{0, nullptr, nullptr, btVector3(0, 0, 0)};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::vector<btRigidBody*> points;

    BulletScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet then leaves the bounding boxes of inactive objects alone instead of refreshing
        // them each step.
        world.setForceUpdateAllAabbs(false);
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 10;
        info.m_restitutionVelocityThreshold = 2.f;
        // At zero, Bullet corrects penetration of any depth through the split impulse, so pushing
        // bodies apart does not add to their velocity.
        info.m_splitImpulsePenetrationThreshold = 0;
        // This is a Bullet global, not a setting of this world, so it reaches each Bullet world in
        // the process.
        gDeactivationTime = 0.4f;
    }
    ~BulletScene() {
        // Constraints go first because removing one touches the bodies it joins. Both kinds must
        // leave the world here, as their owning vectors are destroyed before the world is.
        for (auto& c : constraints) world.removeConstraint(c.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    // The product of two of these is the 0.6 our worlds get from averaging 0.6 with 0.6.
    static constexpr float kFriction = 0.7745967f;

    // Needs a shape and a mass above zero, since the inertia is divided by the mass below. The
    // scene keeps the body; the caller gets a plain pointer that lives as long as the scene.
    btRigidBody* Body(btCollisionShape* shape, const btTransform& pose, float mass, int layer) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        auto rb = std::make_unique<btRigidBody>(mass, nullptr, shape, inertia);
        rb->setWorldTransform(pose);
        // Without a motion state the constructor leaves both transforms at the identity, so this
        // one has to be moved along with the world transform.
        rb->setInterpolationWorldTransform(pose);
        // Drag as a per-step factor: (1 - d)^dt = 1 / (1 + k dt).
        const float d = 1.f - std::pow(1.f + kAngularDrag * kDt, -1.f / kDt);
        // With k = 0.05 and dt = 0.02, d is about 0.0488, and a step then multiplies the spin by 1
        // / 1.001. Linear damping stays at zero.
        rb->setDamping(0, d);
        const btScalar unitInertia = std::max({inertia.x(), inertia.y(), inertia.z()}) / mass;
        // The threshold is kinetic energy per unit mass, turned into speeds: v = sqrt(2 * 0.005) =
        // 0.1, and the same divided by the root of the inertia per mass. A chain point of radius
        // 0.015 has 0.00009, giving about 10.5 rad/s. Taking the largest axis gives the strictest
        // angular limit.
        rb->setSleepingThresholds(std::sqrt(2 * kSleepThreshold), std::sqrt(2 * kSleepThreshold / unitInertia));
        rb->setFriction(kFriction);
        btRigidBody* raw = rb.get();
        // The layer becomes a group bit, 2 for cargo and 4 for chain points, and the mask of -1
        // lets the body collide with all groups.
        world.addRigidBody(raw, int(1u << layer), -1);
        objects.push_back(std::move(rb));
        return raw;
    }
    // Bullet bodies only point at their shapes, so the scene owns them; the address stays the same
    // when the vector grows.
    btCollisionShape* Keep(std::unique_ptr<btCollisionShape> shape) {
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }
};

std::unique_ptr<BulletScene> BuildBullet() {
    // On the heap because the scene's members point at one another, so it could not be moved out
    // by value.
    auto s = std::make_unique<BulletScene>();
    btDiscreteDynamicsWorld& world = s->world;

    auto ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(s->Keep(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20))));
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ground->setFriction(BulletScene::kFriction);
    world.addCollisionObject(ground.get(), 1, -1);
    // Put to sleep after it is added, when its bounding box has been worked out; with the forced
    // updates off, the box is not computed again.
    ground->forceActivationState(ISLAND_SLEEPING);
    s->objects.push_back(std::move(ground));

    const auto& bones = testing::HumanoidBones();
    const float deg = 3.14159265f / 180.f;
    for (int r = 0; r < kRagdolls; ++r) {
        btRigidBody* body[testing::kRagdollBones];
        for (int i = 0; i < testing::kRagdollBones; ++i) {
            btCollisionShape* shape = s->Keep(BulletShape(bones[i].geometry));
            const btTransform pose(btQuaternion::getIdentity(), Bt(bones[i].center + RagdollFeet(r)));
            body[i] = s->Body(shape, pose, bones[i].mass, kCargoLayer);
            body[i]->setAngularVelocity(Bt(RagdollSpin(r)));
        }
        // Bone 0 is the root and has no joint. The bodies all exist by now, so a parent may have
        // any index.
        for (int i = 1; i < testing::kRagdollBones; ++i) {
            // The same frames the server makes: x along the twist axis, y along the swing axis,
            // placed at the joint, measured from the standing pose.
            const btVector3 x = Bt(bones[i].twistAxis).normalized();
            // Takes out the part of the swing axis that lies along the twist axis, leaving y at
            // right angles to x. The two axes must not be parallel, or nothing is left to
            // normalise.
            const btVector3 y = (Bt(bones[i].swingAxis) - x * x.dot(Bt(bones[i].swingAxis))).normalized();
            const btVector3 z = x.cross(y);
            // The constructor takes its values row by row, so this order puts x, y and z in the
            // columns, which makes the matrix turn joint axes into bone axes.
            const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
            const btTransform inChild(basis, Bt(bones[i].joint - bones[i].center));
            btRigidBody* parent = body[bones[i].parent];
            // The same joint frame seen from the parent, through world space. The two frames
            // coincide at the start, so the standing pose is the joint's zero angle.
            const btTransform inParent = parent->getWorldTransform().inverse() * body[i]->getWorldTransform() * inChild;
            auto c = std::make_unique<CharacterConstraint>(*parent, *body[i], inParent, inChild);
            const CharacterLimits& l = bones[i].limits;
            // The twist range is negated, which also swaps its ends: a range of -20 to 40 degrees
            // becomes -40 to 20. The swings are symmetric about zero.
            c->SetLimits(btVector3(-l.highTwist.limit, -l.swing1.limit, -l.swing2.limit) * deg,
                         btVector3(-l.lowTwist.limit, l.swing1.limit, l.swing2.limit) * deg, btVector3(0, 0, 0),
                         btVector3(0, 0, 0));
            // The flag turns off collision between the two joined bodies; the springs below pass
            // it as well.
            world.addConstraint(c.get(), true);
            s->constraints.push_back(std::move(c));
        }
    }

    for (int c = 0; c < kChains; ++c) {
        btRigidBody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i) {
            btCollisionShape* shape = s->Keep(std::make_unique<btSphereShape>(0.015f));
            btRigidBody* link = s->Body(shape, btTransform(btQuaternion::getIdentity(), Bt(LinkStart(c, i))), 0.05f, kPointLayer);
            auto spring = std::make_unique<SoftSpringConstraint>(*link, previous ? *previous : s->fixedBody,
                                                                 btVector3(0, 0, 0),
                                                                 previous ? btVector3(0, 0, 0) : Bt(ChainHook(c)));
            spring->SetSpring(kBeltSpring.spring, kBeltSpring.damper, kBeltSpring.minDistance, kBeltSpring.maxDistance,
                              kBeltSpring.tolerance);
            world.addConstraint(spring.get(), true);
            s->constraints.push_back(std::move(spring));
            s->points.push_back(link);
            previous = link;
        }
    }

    // The rocket compound, in its centre-of-mass frame as the server builds it.
    const auto& parts = RocketParts();
    auto compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
    std::vector<btScalar> masses;
    float total = 0.f;
    for (const RocketPart& p : parts) total += Volume(p.geometry);
    for (const RocketPart& p : parts) {
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), Bt(p.center)), s->Keep(BulletShape(p.geometry)));
        // Equal density is assumed, so each part weighs in by its share of the volume: the hull is
        // about 0.83 of the total. The shares add up to 1, which makes the inertia below that of a
        // body of mass 1.
        masses.push_back(Volume(p.geometry) / total);
    }
    btTransform principal;
    btVector3 unitInertia;
    compound->calculatePrincipalAxisTransform(masses.data(), principal, unitInertia);
    // Bullet takes a body's origin as its centre of mass, so the parts are shifted into the
    // principal frame. The compound's bounds are recomputed only with the last part, once the
    // others are in place.
    for (int i = 0; i < int(parts.size()); ++i)
        compound->updateChildTransform(i, principal.inverse() * btTransform(btQuaternion::getIdentity(), Bt(parts[size_t(i)].center)),
                                       i + 1 == int(parts.size()));
    btCollisionShape* rocketShape = compound.get();
    s->shapes.push_back(std::move(compound));
    // Multiplying by the principal frame undoes the shift of the parts, so they stand where
    // kRocketAt puts them.
    const btTransform rocketPose = btTransform(btQuaternion::getIdentity(), Bt(kRocketAt)) * principal;
    auto rocket = std::make_unique<btRigidBody>(kRocketMass, nullptr, rocketShape, unitInertia * kRocketMass);
    rocket->setWorldTransform(rocketPose);
    rocket->setInterpolationWorldTransform(rocketPose);
    rocket->setDamping(0, 1.f - std::pow(1.f + kAngularDrag * kDt, -1.f / kDt));
    // Already per unit of mass, so there is no division by the mass as in Body.
    const btScalar maxUnit = std::max({unitInertia.x(), unitInertia.y(), unitInertia.z()});
    rocket->setSleepingThresholds(std::sqrt(2 * kSleepThreshold), std::sqrt(2 * kSleepThreshold / maxUnit));
    rocket->setFriction(BulletScene::kFriction);
    world.addRigidBody(rocket.get(), int(1u << kCargoLayer), -1);
    s->objects.push_back(std::move(rocket));
    return s;
}

void StepBullet(BulletScene& s) {
    int hits = 0;
    for (btRigidBody* point : s.points) {
        const btVector3 from = point->getWorldTransform().getOrigin();
        const btVector3 to = from + btVector3(0, 0, kRayLength);
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        // Bullet checks the filter both ways: -1 satisfies the mask of any body, and the mask of 2
        // on the next line admits cargo alone.
        ray.m_collisionFilterGroup = -1;
        ray.m_collisionFilterMask = int(1u << kCargoLayer);
        s.world.rayTest(from, to, ray);
        hits += ray.hasHit();
    }
    g_hits += hits;
    // Zero substeps makes Bullet take exactly one step of kDt, with no leftover time carried over
    // that could give none or two.
    s.world.stepSimulation(kDt, 0, kDt);
}

// ---------------------------------------------------------------------------------------------
// Measurement

struct RunResult {
    double seconds;
    long allocations;
    long hits;
};

RunResult RunOurs() {
    OurScene s = BuildOurs();
    g_hits = 0;
    // Reset and switched on after the scene is built, so only allocations made while stepping are
    // counted.
    g_allocations = 0;
    g_counting = true;
    const auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) StepOurs(s);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    g_counting = false;
    return {seconds, g_allocations.load(), g_hits};
}

RunResult RunBullet() {
    std::unique_ptr<BulletScene> s = BuildBullet();
    g_hits = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) StepBullet(*s);
    // Nothing is counted for this side, so its allocation field is a plain zero.
    return {std::chrono::duration<double>(Clock::now() - t0).count(), 0, g_hits};
}

void BM_OurStep(benchmark::State& state) {
    OurScene s = BuildOurs();
    int steps = 0;
    for (auto _ : state) {
        StepOurs(s);
        if (++steps == kSteps) {  // keep the scene in its busy first 40 s
            state.PauseTiming();
            s = BuildOurs();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_OurStep);

void BM_BulletStep(benchmark::State& state) {
    std::unique_ptr<BulletScene> s = BuildBullet();
    int steps = 0;
    for (auto _ : state) {
        StepBullet(*s);
        // Rebuilt after 2000 steps like the other benchmark, with the clock paused, so both
        // average over the same stretch of the scene.
        if (++steps == kSteps) {
            state.PauseTiming();
            s = BuildBullet();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BulletStep);

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderrLevel(LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Alternate the two so both see the same machine state; keep each one's best run.
    double ours = 1e30, bullet = 1e30;
    long allocations = 0, ourHits = 0, bulletHits = 0;
    for (int round = 0; round < 3; ++round) {
        const RunResult r = RunOurs();
        ours = std::min(ours, r.seconds);
        // Times keep the best round but allocations the worst, so one that shows up in a single
        // round is still reported. Hits are those of the last round.
        allocations = std::max(allocations, r.allocations);
        ourHits = r.hits;
        const RunResult b = RunBullet();
        bullet = std::min(bullet, b.seconds);
        bulletHits = b.hits;
    }
    // Totals are divided by the 2000 steps: a run of 1 s is 500 us per step. At most 160 rays can
    // hit per step, one for each of the 4 x 40 points.
    std::printf("our step %.1f us, bare Bullet %.1f us; rays meeting cargo per step %.1f and %.1f; "
                "our allocations per step %.3f\n",
                ours / kSteps * 1e6, bullet / kSteps * 1e6, double(ourHits) / kSteps, double(bulletHits) / kSteps,
                double(allocations) / kSteps);
    std::printf("figure physics_vs_bullet %.3f\n", ours / bullet);
    std::printf("figure physics_step_us %.1f\n", ours / kSteps * 1e6);
    return 0;
}
