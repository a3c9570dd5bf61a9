#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/FramePacer.h"

namespace engine {
namespace {

// A hand-driven clock: each read costs a microsecond (so spinning ends), sleeps jump ahead.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
    double Read() { return now += 1e-6; }
    void Sleep(double s) {
        sleeps.push_back(s);
        now += s;
    }
};

FramePacer MakePacer(FakeTime& t) {
    return FramePacer([&t] { return t.Read(); }, [&t](double s) { t.Sleep(s); });
}

TEST(FramePacer, HoldsTheTargetRateWhenFramesAreFast) {
    FakeTime t;
    FramePacer pacer = MakePacer(t);
    pacer.SetTargetFrameRate(60);
    double first = pacer.WaitForNextFrame();
    double last = first;
    for (int i = 0; i < 60; ++i) {
        t.now += 0.004;  // a frame's work: far quicker than 1/60 s
        last = pacer.WaitForNextFrame();
    }
    // Sixty paced frames take one second, within a few clock reads, and never drift.
    EXPECT_NEAR(last - first, 1.0, 1e-3);
    EXPECT_FALSE(t.sleeps.empty());
}

TEST(FramePacer, DoesNotWaitForSlowFramesNorBurstAfterAHitch) {
    FakeTime t;
    FramePacer pacer = MakePacer(t);
    pacer.SetTargetFrameRate(60);
    pacer.WaitForNextFrame();
    t.now += 0.5;  // a long hitch
    double afterHitch = pacer.WaitForNextFrame();
    t.sleeps.clear();
    t.now += 0.001;
    double next = pacer.WaitForNextFrame();
    // The frame after the hitch is paced a full period later, not squeezed in to catch up.
    EXPECT_NEAR(next - afterHitch, 1.0 / 60.0, 1e-4);
}

TEST(FramePacer, ZeroRemovesTheCap) {
    FakeTime t;
    FramePacer pacer = MakePacer(t);
    pacer.SetTargetFrameRate(0);
    for (int i = 0; i < 5; ++i) pacer.WaitForNextFrame();
    EXPECT_TRUE(t.sleeps.empty());
}

}  // namespace
}  // namespace engine
