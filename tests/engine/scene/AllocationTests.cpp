// Steady frames of a scene with every kind of component allocate nothing: the lists,
// particle buffers and visibility scratch keep their capacity between frames.
#include <gtest/gtest.h>

#include "CountingNew.h"
#include "tests/support/SceneKit.h"

namespace engine::testing {
namespace {

TEST(Allocation, SteadyFramesOfASceneAllocateNothing) {
    World w;
    w.Create("Camera").Add<Camera>().transform().SetPosition({0, 5, -20});
    w.Create("Sun").Add<Light>();
    auto box = std::make_shared<Mesh>(Meshes::Box());
    for (int i = 0; i < 50; ++i) {
        GameObject& go = w.Create("Box");
        go.transform().SetPosition({float(i % 10) - 5.f, 0, float(i / 10) * 2.f});
        go.Add<MeshFilter>().SetSharedMesh(box);
        go.Add<MeshRenderer>();
    }
    for (int i = 0; i < 2; ++i) {
        ParticleSystem& ps = w.Create("Fx").Add<ParticleSystem>();
        ps.rateOverTime = 60.f;
        ps.startLifetime = MinMax(0.5f, 1.f);
        ps.gravityModifier = 0.5f;
        ps.bursts = {{0.2f, 8}};
        ps.duration = 1.f;
    }
    LineRenderer& line = w.Create("Line").Add<LineRenderer>();
    line.SetPositions({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}});
    w.engine->RunFrames(180);  // particle counts settle and every buffer has grown to its size

    StartCountingAllocations();
    w.engine->RunFrames(120);
    for (Vector3& p : line.EditPositions()) p.y += 0.01f;  // a line redrawn in place
    w.engine->Frame();
    EXPECT_EQ(StopCountingAllocations(), 0);
}

}  // namespace
}  // namespace engine::testing
