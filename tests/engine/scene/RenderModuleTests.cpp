// The render module in the frame: captures are taken at the first frame at or past their
// time, in time order, and drawing never changes what the simulation does.
#include <gtest/gtest.h>

#include "tests/support/SceneKit.h"
#include "engine/render/RenderTarget.h"

namespace engine::testing {
namespace {

TEST(RenderModule, ACaptureIsTakenAtTheFirstFrameAtOrPastItsTime) {
    REQUIRE_GL();
    World w({32, 32}, true);  // 60 frames a second
    std::vector<std::pair<double, int64_t>> taken;
    for (double t : {0.5, 0.0, 0.51, 0.5, 2.0}) {
        CaptureRequest c;
        c.time = t;
        c.onCaptured = [&taken, t](const RenderTarget& target) {
            EXPECT_EQ(target.Size(), (IntSize{32, 32}));
            taken.emplace_back(t, Time::frameCount());
        };
        w.render->RequestCapture(std::move(c));
    }
    w.engine->RunFrames(40);
    const std::vector<std::pair<double, int64_t>> expected = {{0.0, 1}, {0.5, 30}, {0.5, 30}, {0.51, 31}};
    EXPECT_EQ(taken, expected);
    ASSERT_EQ(w.render->PendingCaptures().size(), 1u);  // 2 s is still to come
    EXPECT_EQ(w.render->PendingCaptures()[0].time, 2.0);
    // Only the frames with a capture were drawn.
    EXPECT_EQ(w.render->FramesDrawn(), 3);
}

TEST(RenderModule, AFailedCaptureSaysWhy) {
    REQUIRE_GL();
    World w({16, 16}, true);
    LogCapture log;
    w.render->RequestCapture({0.0, "/nonexistent-folder/x.png", nullptr});
    w.engine->Frame();
    ASSERT_EQ(w.render->CaptureResults().size(), 1u);
    EXPECT_FALSE(w.render->CaptureResults()[0].ok);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent-folder/x.png"));
}

TEST(RenderModule, DrawingOrNotTheSimulationIsTheSame) {
    REQUIRE_GL();
    // Particles and visibility feed back into behaviour; a run with captures must match one
    // without, object for object.
    struct Mover : Behaviour, VisibilityListener {
        void OnBecameVisible() override { transform().Translate({0, 1, 0}); }
        void OnFrame() override { transform().Translate({0.05f, 0, 0}); }
    };
    auto run = [](bool capture) {
        World w({64, 64}, capture, 11);
        GameObject& cam = w.Create("Camera");
        cam.transform().SetPosition({0, 0, -10});
        cam.Add<Camera>();
        GameObject& go = w.Create("Thing");
        go.transform().SetPosition({-8, 0, 0});
        go.Add<MeshFilter>().SetMesh(Meshes::Sphere());
        go.Add<MeshRenderer>();
        go.Add<Mover>();
        go.Add<ParticleSystem>();
        if (capture)
            for (int i = 0; i < 10; ++i) w.render->RequestCapture({i * 0.1, "", [](const RenderTarget&) {}});
        w.engine->RunFrames(90);
        EXPECT_EQ(w.render->FramesDrawn() > 0, capture);
        return w.engine->StateHash();
    };
    EXPECT_EQ(run(false), run(true));
}

}  // namespace
}  // namespace engine::testing
