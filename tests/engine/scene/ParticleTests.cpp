// Particle systems on the CPU: emission by rate and burst, ageing and death, play/stop rules,
// simulation space, gravity, child systems, live particles as data, and determinism.
#include <gtest/gtest.h>

#include "tests/support/SceneKit.h"

namespace engine::testing {
namespace {

// A system that emits only when told. (Added to a live object it starts at once, as a
// content builder's would when its scene goes live.)
ParticleSystem& Quiet(GameObject& go) {
    ParticleSystem& ps = go.Add<ParticleSystem>();
    // Adding the component may already have started it, so it is stopped before its settings
    // change.
    ps.Stop();
    ps.playOnAwake = false;
    ps.rateOverTime = 0.f;
    return ps;
}

// Copies the positions out in particle order, so that two systems can be compared element by
// element.
std::vector<Vector3> Positions(const ParticleSystem& ps) {
    std::vector<Vector3> out;
    for (const Particle& p : ps.particles()) out.push_back(p.position);
    return out;
}

TEST(Particles, RateOverTimeEmitsThatManyASecondAndEachDiesAtTheEndOfItsLife) {
    World w;  // 60 frames a second of game time
    ParticleSystem& ps = Quiet(w.Create("Fx"));
    ps.rateOverTime = 30.f;
    ps.startLifetime = 0.5f;
    ps.Play();
    w.engine->RunFrames(15);  // 0.25 s: 7.5 owed, 7 out
    EXPECT_EQ(ps.particleCount(), 7);
    w.engine->RunFrames(45);  // at 1 s: those born in the last half second live
    // 30 a second times 0.5 s of life keeps 15 alive; the margin of one allows for a birth or
    // death falling on the frame's edge.
    EXPECT_NEAR(ps.particleCount(), 15, 1);
    for (const Particle& p : ps.particles()) {
        EXPECT_GT(p.remainingLifetime, 0.f);
        EXPECT_LE(p.remainingLifetime, 0.5f);
    }
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.IsAlive());  // stopped emitting; the live ones finish their lives
    // A life of 0.5 s is 30 frames, so one frame more outlasts even a particle born just before
    // the stop.
    w.engine->RunFrames(31);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST(Particles, ANonLoopingSystemBurstsOnceAndStopsPlayingWhenItsLastParticleDies) {
    World w;
    ParticleSystem& ps = Quiet(w.Create("Puff"));
    ps.looping = false;
    ps.duration = 0.5f;
    ps.startLifetime = 1.f;
    ps.bursts = {{0.f, 12}, {0.25f, 5}, {0.9f, 100}};  // the last lies beyond the duration
    ps.Play();
    w.engine->Frame();
    EXPECT_EQ(ps.particleCount(), 12);
    // 21 frames in all, 0.35 s: the burst at 0.25 s has fired, giving 12 + 5 = 17, and nothing has
    // reached its 1 s life yet.
    w.engine->RunFrames(20);
    EXPECT_EQ(ps.particleCount(), 17);
    EXPECT_TRUE(ps.isEmitting());
    w.engine->RunFrames(10);  // past the half second
    EXPECT_EQ(ps.particleCount(), 17);
    EXPECT_FALSE(ps.isEmitting());
    // Emission is over, but the 17 live particles keep the system playing.
    EXPECT_TRUE(ps.isPlaying());
    // 91 frames in all, about 1.52 s. The second burst died at about 1.25 s. Had the burst at 0.9
    // s fired, its 100 particles would still be alive here.
    w.engine->RunFrames(60);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST(Particles, ALoopingSystemFiresItsBurstsEveryCycle) {
    World w;
    ParticleSystem& ps = Quiet(w.Create("Pulse"));
    ps.duration = 0.5f;
    // Nothing dies within the 2 s run, so the final count is the sum of the bursts: 4 cycles of 3
    // make 12.
    ps.startLifetime = 10.f;
    ps.bursts = {{0.1f, 3}};
    ps.Play();
    w.engine->RunFrames(60 * 2);  // four cycles
    EXPECT_EQ(ps.particleCount(), 12);
}

TEST(Particles, EmitWorksStoppedAndKillsBeyondMaxParticles) {
    World w;
    ParticleSystem& ps = Quiet(w.Create("Fx"));
    ps.maxParticles = 5;
    ps.Emit(3);
    EXPECT_EQ(ps.particleCount(), 3);
    EXPECT_FALSE(ps.isPlaying());
    // 3 alive and 10 more asked for would make 13; the count is held at the limit of 5.
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 5);
    ps.Stop(true, StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST(Particles, LiveParticlesAreWritableAndOnesWrittenDeadGoAtTheNextStep) {
    World w;
    ParticleSystem& ps = Quiet(w.Create("Fx"));
    // With no speed and no radius the particles stand still where they are born, so only the
    // values written below can move them.
    ps.startSpeed = 0.f;
    ps.shapeRadius = 0.f;
    ps.Emit(3);
    auto live = ps.particles();
    live[0].position = {5, 0, 0};
    live[0].velocity = {1, 0, 0};
    live[1].remainingLifetime = 0.f;
    w.engine->Frame();
    ASSERT_EQ(ps.particleCount(), 2);
    // A velocity of 1 over one frame of 1/60 s adds about 0.0167 to the written 5. The particle at
    // index 0 is still first after the dead one has gone.
    EXPECT_NEAR(ps.particles()[0].position.x, 5.f + 1.f / 60.f, 1e-5f);

    std::vector<Particle> replaced(2);
    replaced[0].position = {1, 2, 3};
    replaced[0].remainingLifetime = replaced[0].startLifetime = 4.f;
    replaced[1].remainingLifetime = replaced[1].startLifetime = 4.f;
    ps.SetParticles(replaced);
    // The buffer is larger than needed on purpose: the call returns how many particles it filled
    // in, not the buffer's size.
    std::vector<Particle> read(8);
    ASSERT_EQ(ps.GetParticles(read), 2);
    EXPECT_EQ(read[0].position, Vector3(1, 2, 3));
}

TEST(Particles, LocalParticlesMoveWithTheirObjectAndWorldOnesStayBehind) {
    World w;
    GameObject& a = w.Create("Local");
    GameObject& b = w.Create("World");
    for (GameObject* go : {&a, &b}) {
        ParticleSystem& ps = Quiet(*go);
        ps.startSpeed = 0.f;
        ps.shapeRadius = 0.f;
        ps.simulationSpace = go == &a ? SimulationSpace::Local : SimulationSpace::World;
        go->transform().SetPosition({2, 0, 0});
        // Emitted with the object at x = 2, which then moves to x = 10 with no frame run in
        // between. The local particle is therefore found at 10 and the world one at 2.
        ps.Emit(1);
        go->transform().SetPosition({10, 0, 0});
    }
    Bounds local, world;
    ASSERT_TRUE(a.Get<ParticleSystem>()->WorldBounds(local));
    ASSERT_TRUE(b.Get<ParticleSystem>()->WorldBounds(world));
    EXPECT_NEAR(local.center.x, 10.f, 1e-4f);
    EXPECT_NEAR(world.center.x, 2.f, 1e-4f);
}

TEST(Particles, GravityPullsDownInWorldSpaceWhateverTheObjectsTurn) {
    World w;
    GameObject& go = w.Create("Fx");
    go.transform().SetRotation(Quat::Euler(0, 0, 90));  // the object's "down" points along world x
    ParticleSystem& ps = Quiet(go);
    ps.startSpeed = 0.f;
    ps.shapeRadius = 0.f;
    ps.gravityModifier = 1.f;
    ps.Emit(1);
    w.engine->RunFrames(30);
    Bounds b;
    ASSERT_TRUE(ps.WorldBounds(b));
    // Half a second of free fall: 9.81 * 0.5^2 / 2, give or take the integration step.
    EXPECT_NEAR(b.center.y, -1.23f, 0.05f);
    // A pull along the object's own turned axes would show up as movement in x.
    EXPECT_NEAR(b.center.x, 0.f, 1e-4f);
}

TEST(Particles, PlayAndStopReachChildSystemsUnlessToldNot) {
    World w;
    GameObject& root = w.Create("Boom");
    GameObject& child = root.CreateChild("Sparks");
    ParticleSystem& parent = Quiet(root);
    ParticleSystem& kid = Quiet(child);
    // Play and Stop reach the children by default; passing false, as below, limits the call to
    // this one system.
    parent.Play();
    EXPECT_TRUE(kid.isPlaying());
    parent.Stop(false);
    EXPECT_TRUE(kid.isPlaying());
    parent.Stop();
    EXPECT_FALSE(kid.isPlaying());
}

TEST(Particles, PlayOnAwakeStartsWhenActiveAndSwitchingOffClears) {
    World w;
    GameObject& go = w.Create("Smoke");
    // Added without Quiet, so the component's own defaults decide that it starts at once and
    // emits.
    ParticleSystem& ps = go.Add<ParticleSystem>();
    EXPECT_TRUE(ps.isPlaying());
    w.engine->RunFrames(30);
    EXPECT_GT(ps.particleCount(), 0);
    // The particles are gone as soon as the object is switched off; no frame has to run first.
    go.SetActive(false);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    go.SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
}

TEST(Particles, SizeAndColourOverLifetimeFollowTheAge) {
    World w;
    ParticleSystem& ps = Quiet(w.Create("Fx"));
    ps.startLifetime = 1.f;
    ps.startSize = 2.f;
    ps.sizeOverLifetimeEnabled = ps.colorOverLifetimeEnabled = true;
    ps.Emit(1);
    // 30 frames are half of the 1 s life. At that age the default curves have halved the start
    // size of 2 to 1 and brought the alpha to 0.5.
    w.engine->RunFrames(30);
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.NormalizedAge(), 0.5f, 1e-3f);
    EXPECT_NEAR(ps.CurrentSize(p), 1.f, 1e-2f);
    EXPECT_NEAR(ps.CurrentColor(p).a, 0.5f, 1e-2f);
}

TEST(Particles, TheSameSeedGivesTheSameParticlesAndAnotherSeedOthers) {
    // Each run builds a new World, so the seed is the only thing that differs. Its 90 frames last
    // 1.5 s, longer than the shortest life of 0.5 s, so deaths as well as births shape the result.
    auto run = [](uint64_t seed) {
        World w({1080, 1920}, false, seed);
        ParticleSystem& ps = w.Create("Fx").Add<ParticleSystem>();
        ps.shape = EmitShape::Sphere;
        ps.startSpeed = MinMax(1.f, 4.f);
        ps.startLifetime = MinMax(0.5f, 2.f);
        ps.gravityModifier = 0.3f;
        w.engine->RunFrames(90);
        return Positions(ps);
    };
    const auto a = run(7), b = run(7), c = run(8);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Particles, ACopiedSystemDrawsItsOwnRandomness) {
    World w;
    GameObject& original = w.Create("Fx");
    ParticleSystem& ps = Quiet(original);
    ps.shape = EmitShape::Sphere;
    // Copied before either system emits, so both have the same settings and object position, and
    // only their random draws can set the particles apart.
    GameObject* copy = w.engine->Instantiate(original);
    ps.Emit(4);
    copy->Get<ParticleSystem>()->Emit(4);
    EXPECT_NE(Positions(ps), Positions(*copy->Get<ParticleSystem>()));
}

}  // namespace
}  // namespace engine::testing
