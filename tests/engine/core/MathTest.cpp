/*
 * Checks the rotation, transform hierarchy and random number conventions that other engine code
 * builds on. Rotations go from Euler degrees to a quaternion and back, or turn a unit axis. The
 * transform test moves one child through its parent, out to the root and back again. Comparisons
 * allow a small tolerance wherever floating point rounding enters.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace engine;

TEST(MathTest, EulerAnglesReadBackOnTheirOwnAxis) {
    struct Case {
        Vector3 in, out;
    };
    // Angles read back from 0 up to 360: -89 returns as 271, -45 as 315 and 360 as 0.
    std::vector<Case> cases = {
        {{0, 0, 180}, {0, 0, 180}}, {{0, 180, 0}, {0, 180, 0}}, {{30, 0, 0}, {30, 0, 0}},
        {{-90 + 1, 0, 0}, {271, 0, 0}}, {{10, 20, 30}, {10, 20, 30}}, {{0, -45, 0}, {0, 315, 0}},
        {{0, 360, 0}, {0, 0, 0}},
    };
    for (auto& c : cases) {
        Vector3 e = Quat::ToEuler(Quat::Euler(c.in));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], c.out[i], 1e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
}

TEST(MathTest, SpaceIsLeftHandedWithZForward) {
    // A quarter turn about up takes forward to right.
    Vector3 v = Quat::Euler(0, 90, 0) * Vec::Forward();
    EXPECT_NEAR(v.x, 1.f, 1e-6f);
    EXPECT_NEAR(v.z, 0.f, 1e-6f);
    Quaternion look = Quat::LookRotation(Vec::Right());
    Vector3 f = look * Vec::Forward();
    EXPECT_NEAR(f.x, 1.f, 1e-6f);
    EXPECT_NEAR((look * Vec::Up()).y, 1.f, 1e-6f);
}

TEST(TransformTest, WorldValuesFollowTheParentAndSetParentKeepsWorld) {
    Engine engine;
    GameObject& p = engine.CreateObject("P");
    GameObject& c = p.CreateChild("C");
    p.transform().SetPosition({1, 2, 3});
    p.transform().SetEulerAngles({0, 90, 0});
    p.transform().SetLocalScale({2, 2, 2});
    // The local offset is scaled to (0, 0, 2), turned to (2, 0, 0), then added to (1, 2, 3),
    // giving (3, 2, 3).
    c.transform().SetLocalPosition({0, 0, 1});
    Vector3 w = c.transform().position();
    EXPECT_NEAR(w.x, 3.f, 1e-5f);
    EXPECT_NEAR(w.z, 3.f, 1e-5f);
    c.transform().SetParent(nullptr, true);
    EXPECT_NEAR(glm::distance(c.transform().position(), w), 0.f, 1e-5f);
    EXPECT_NEAR(c.transform().lossyScale().x, 2.f, 1e-5f);
    c.transform().SetParent(&p.transform(), true);
    EXPECT_NEAR(glm::distance(c.transform().localPosition(), Vector3(0, 0, 1)), 0.f, 1e-5f);
}

TEST(RandomTest, SeedGivesTheSameSequenceAndRangesHold) {
    RandomGenerator a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(0, 7);
        EXPECT_EQ(x, b.Range(0, 7));
        differs |= x != c.Range(0, 7);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 7);
        float f = a.Range(-1.f, 1.f);
        // The draw is thrown away, but b must make it to stay level with a.
        b.Range(-1.f, 1.f);
        EXPECT_GE(f, -1.f);
        EXPECT_LE(f, 1.f);
    }
    EXPECT_TRUE(differs);
    // An empty range gives its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}
