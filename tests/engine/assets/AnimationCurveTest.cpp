// AnimationCurve against values worked out by hand from the Hermite basis
// h00 = 2s³-3s²+1, h10 = s³-2s²+s, h01 = -2s³+3s², h11 = s³-s², tangents scaled by the interval.
#include "engine/core/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// Compares AnimationCurve::Evaluate with hand-worked numbers from a table, then checks how keys
// are kept in time order. A Sample pairs a curve and a time with the value expected there, and its
// name labels a failure. Times outside the keys take the nearest end key's value, and an empty
// curve gives 0.
struct Sample {
    const char* name;
    AnimationCurve curve;
    float t;
    float expected;
};

TEST(AnimationCurve, EvaluatesToHandComputedValues) {
    const float inf = std::numeric_limits<float>::infinity();
    // A four-number key is time, value, in tangent, out tangent; the two-number form leaves both
    // tangents flat.
    const AnimationCurve bump{{0, 0, 0, 1}, {2, 1, -1, 0}};  // leaves rising, arrives falling
    // The segments last 1 and 2, so a wrong interval shows. Time 1.5 is s = 0.25 of the second:
    // 10·(1 - 0.15625) = 8.4375.
    const AnimationCurve hill{{0, 0}, {1, 10}, {3, 0}};      // flat tangents, three keys
    const Sample samples[] = {
        {"empty curve", AnimationCurve{}, 0.5f, 0.f},
        {"one key, before", AnimationCurve{{1, 5}}, -10.f, 5.f},
        {"one key, after", AnimationCurve{{1, 5}}, 10.f, 5.f},
        {"linear, quarter", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.f},
        {"linear, three quarters", AnimationCurve::Linear(0, 0, 2, 4), 1.5f, 3.f},
        {"linear, before the first key", AnimationCurve::Linear(0, 0, 2, 4), -1.f, 0.f},
        {"linear, after the last key", AnimationCurve::Linear(0, 0, 2, 4), 3.f, 4.f},
        {"ease in-out, quarter (smoothstep)", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"ease in-out, half", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out over 2 s from 1 to 3", AnimationCurve::EaseInOut(1, 1, 3, 3), 1.5f, 1.3125f},
        // s = 0.25, dt = 2: 0.140625·1·2 + 0.15625·1 + (-0.046875)·(-1)·2
        {"tangents scaled by the interval", bump, 0.5f, 0.53125f},
        // s = 0.5: 0.125·2 + 0.5 + (-0.125)·(-1)·2
        {"tangents, middle", bump, 1.f, 1.f},
        {"second segment, quarter", hill, 1.5f, 8.4375f},
        {"second segment, half", hill, 2.f, 5.f},
        {"exactly on a key", hill, 1.f, 10.f},
        {"constant", AnimationCurve::Constant(0, 1, 0.7f), 0.3f, 0.7f},
        {"infinite tangent holds the earlier key", AnimationCurve{{0, 2, 0, inf}, {1, 8, 0, 0}}, 0.9f, 2.f},
        {"NaN time reads the first key", hill, std::numeric_limits<float>::quiet_NaN(), 0.f},
    };
    for (const Sample& s : samples) EXPECT_NEAR(s.curve.Evaluate(s.t), s.expected, 1e-5f) << s.name;
}

// AddKey returns the index where the key landed: time 0 goes in before time 2, and time 1 between
// them. A taken time gives -1 and leaves the old value, 10 rather than 99.
TEST(AnimationCurve, KeysStayInTimeOrderAndATakenTimeIsRefused) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(2, 20), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(1, 10), 1);
    EXPECT_EQ(c.AddKey(1, 99), -1);
    ASSERT_EQ(c.Length(), 3);
    EXPECT_EQ(c.Keys()[1].value, 10.f);
    EXPECT_EQ(c.Keys()[2].time, 2.f);
    // The constructor sorts too. Halfway between flat keys 0 and 20 the value is 10.
    AnimationCurve unsorted{{2, 20}, {0, 0}};
    EXPECT_EQ(unsorted.Keys().front().time, 0.f);
    EXPECT_NEAR(unsorted.Evaluate(1.f), 10.f, 1e-5f);
    EXPECT_EQ(AnimationCurve::Linear(1, 3, 1, 5).Length(), 1) << "a zero-length line is one key";
}

}  // namespace
}  // namespace engine
