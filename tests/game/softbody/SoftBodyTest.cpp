/*
 * Runs the soft body components on small meshes in a real engine and measures how far their
 * vertices or transforms move. Most tests build an inactive object, set the component's fields,
 * activate it and run frames before acting on it. Hits come either from direct calls or from a
 * physics contact. The checks are bounds rather than exact positions: a body must react, and must
 * stay within its limits or come back to rest.
 */
#include <gtest/gtest.h>

#include "engine/render/Meshes.h"
#include "game/cargo/SoftBody.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
// The object is returned inactive, so the caller can add the component under test and set its
// fields before anything wakes. Nothing happens until the caller activates it.
GameObject& MeshObject(Engine& e, const char* name) {
    GameObject& go = e.CreateObject(name);
    go.SetActive(false);
    go.Add<MeshFilter>().SetMesh(Meshes::Box({1, 1, 1}));
    go.Add<MeshRenderer>();
    return go;
}
}  // namespace

TEST(SoftBodyTest, AJellyIsPushedAwayFromAHitAndSettles) {
    gametest::GameEnv env;
    GameObject& go = MeshObject(*env.engine, "Jelly");
    auto& j = go.Add<JellyObject>();
    j.bounceSpeed = 40.f;
    j.fallForce = 30.f;
    j.stiffness = 5.f;
    go.SetActive(true);
    env.engine->Frame();
    j.Press({0.f, 0.6f, 0.f}, {0.f, 1.f, 0.f});
    env.engine->RunFrames(2);
    // The largest distance of any vertex from its rest position; one moved vertex is enough to
    // show a reaction.
    float moved = 0.f;
    for (auto& v : j.Vertices()) moved = std::max(moved, glm::distance(v.currentVertexPosition, v.initialVertexPosition));
    EXPECT_GT(moved, 1e-3f);
    env.engine->RunFrames(240);
    // Measured anew from zero after 240 more frames, since the earlier maximum would hide that the
    // jelly has settled.
    moved = 0.f;
    for (auto& v : j.Vertices()) moved = std::max(moved, glm::distance(v.currentVertexPosition, v.initialVertexPosition));
    EXPECT_LT(moved, 1e-3f);
}

TEST(SoftBodyTest, TheJellysPushDoesNotDependOnWhereTheWorldOriginIs) {
    gametest::GameEnv env;
    // The hit is given relative to the object, so both jellies get the same hit in their own
    // space. Mixing world and local positions would make the push at x = 500 differ from the one
    // at 0.
    auto pushAt = [&](Vector3 origin) {
        GameObject& go = MeshObject(*env.engine, "Jelly");
        go.transform().SetPosition(origin);
        auto& j = go.Add<JellyObject>();
        j.fallForce = 30.f;
        go.SetActive(true);
        env.engine->Frame();
        j.Press(origin + Vector3{0.f, 0.6f, 0.f}, {0.f, 1.f, 0.f});
        return j.Vertices()[0].currentVelocity;
    };
    Vector3 a = pushAt({0, 0, 0}), b = pushAt({500, 0, 0});
    EXPECT_NEAR(glm::distance(a, b), 0.f, 1e-4f);
}

TEST(SoftBodyTest, DentsAreBoundedAndNegativeHitsChangeNothing) {
    gametest::GameEnv env;
    GameObject& go = MeshObject(*env.engine, "Dent");
    auto& d = go.Add<DeformationObject>();
    go.SetActive(true);
    env.engine->Frame();
    // A copy, so the dents that follow do not change it.
    auto before = go.Get<MeshFilter>()->mesh().Vertices();
    d.AddDepresion({-0.5f, -0.5f, -0.5f}, 1.f, 1.f);  // all local coordinates negative
    EXPECT_EQ(go.Get<MeshFilter>()->mesh().Vertices(), before);
    // Ten dents at the same corner would add up far past the limit if nothing bounded them.
    for (int i = 0; i < 10; ++i) d.AddDepresion({0.5f, 0.5f, 0.5f}, 1.f, 1.f);
    auto after = go.Get<MeshFilter>()->mesh().Vertices();
    float most = 0.f;
    for (size_t i = 0; i < after.size(); ++i) most = std::max(most, glm::distance(after[i], before[i]));
    EXPECT_GT(most, 0.f);
    // No vertex is dented again once it has moved by maxDeform: one more dent of at most
    // maxDeform per axis is the most it can have taken.
    EXPECT_LE(most, d.maxDeform + std::sqrt(3.f) * d.maxDeform + 1e-5f);
}

TEST(SoftBodyTest, RubberLagsWithinItsLimits) {
    gametest::GameEnv env;
    GameObject& go = env.engine->CreateObject("Rubber");
    go.Add<RubberEffect>();
    // One frame at the starting pose gives the effect a pose to lag behind before the object
    // jumps.
    env.engine->Frame();
    go.transform().SetPosition({1, 0, 0});
    go.transform().SetEulerAngles({0, 90, 0});
    env.engine->Frame();
    Vector3 p = go.transform().position();
    // The lag shows in the transform itself: after a jump of 1 it may trail by at most 0.05, but
    // it must trail by something.
    EXPECT_LE(glm::distance(p, Vector3(1, 0, 0)), 0.05f + 1e-5f);
    EXPECT_GT(glm::distance(p, Vector3(1, 0, 0)), 0.f);
    EXPECT_LE(Quat::Angle(go.transform().rotation(), Quat::Euler(0, 90, 0)), 5.f + 1e-3f);
}

#include "engine/physics/components/PhysicsModule.h"
#include "engine/physics/components/Rigidbody.h"

TEST(SoftBodyTest, AContactShakesTheJellyAndDentsTheDentable) {
    gametest::GameEnv env;
    env.engine->AddModule<PhysicsModule>();
    GameObject& jelly = MeshObject(*env.engine, "Jelly");
    jelly.Add<BoxCollider>();
    auto& j = jelly.Add<JellyObject>();
    j.bounceSpeed = 30.f;
    j.fallForce = 40.f;
    j.stiffness = 4.f;
    jelly.SetActive(true);
    GameObject& ball = env.engine->CreateObject("Ball");
    ball.transform().SetPosition({0.f, 2.f, 0.f});
    ball.Add<SphereCollider>().SetRadius(0.25f);
    ball.Add<Rigidbody>();
    // The maximum is kept over all 90 frames, because the contact comes at some frame along the
    // way and the jelly may be at rest again by the last.
    float moved = 0.f;
    for (int i = 0; i < 90; ++i) {
        env.engine->Frame();
        for (auto& v : j.Vertices())
            moved = std::max(moved, glm::distance(v.currentVertexPosition, v.initialVertexPosition));
    }
    EXPECT_GT(moved, 1e-3f);
}

TEST(SoftBodyTest, TheColliderFollowsTheMeshWithOneMeshOfItsOwn) {
    gametest::GameEnv env;
    env.engine->AddModule<PhysicsModule>();
    GameObject& go = MeshObject(*env.engine, "Deforming");
    auto& mc = go.Add<MeshCollider>();
    // SetMk gets the mesh's source and the collider to keep in step with it, both set before the
    // object wakes.
    auto& s = go.Add<SetMk>();
    s.mr = go.Get<MeshFilter>();
    s.mc = &mc;
    go.SetActive(true);
    env.engine->RunFrames(3);
    size_t before = mc.vertices().size();
    EXPECT_EQ(before, go.Get<MeshFilter>()->sharedMesh()->Vertices().size());
    go.Get<MeshFilter>()->SetMesh(Meshes::Sphere(0.5f, 8, 6));  // the mesh changes shape
    env.engine->RunFrames(2);
    EXPECT_EQ(mc.vertices().size(), go.Get<MeshFilter>()->sharedMesh()->Vertices().size());
    // Shows that the two shapes differ in vertex count; otherwise the equal sizes above would
    // prove nothing.
    EXPECT_NE(mc.vertices().size(), before);
}
