// What --physics-stats measures: the widest joint gap on a tiny world where it is known, the
// cargo's drift from where it was left with penalties held out, and the program's line per
// verdict.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/e2e/ProgramRun.h"
#include "tools/autoplay/PhysicsStats.h"

using namespace engine;

namespace {

BodyId Body(PhysicsWorld& w, const Vector3& at, BodyType type = BodyType::Dynamic) {
    BodyDef def;
    def.type = type;
    def.position = at;
    def.useGravity = false;
    return w.CreateBody(def);
}

TEST(PhysicsStats, TheWidestGapIsOfAJointTheSolverHolds) {
    PhysicsWorld w;
    std::vector<JointId> scratch;
    EXPECT_EQ(tools::WidestJointGap(w, scratch), 0.f);
    // A character joint between two simulated bodies, pulled 0.25 apart.
    const BodyId a = Body(w, {0, 0, 0}), b = Body(w, {0, 1, 0});
    CharacterJointDef limb;
    limb.body = b;
    limb.connectedBody = a;
    w.CreateCharacterJoint(limb);
    // A fixed joint of a simulated body to a kinematic one, pulled 0.1 apart.
    const BodyId k = Body(w, {2, 0, 0}, BodyType::Kinematic), d = Body(w, {2, 1, 0});
    FixedJointDef weld;
    weld.body = d;
    weld.connectedBody = k;
    w.CreateFixedJoint(weld);
    // What is left out: a fixed joint of two kinematic bodies placed 1 m apart (it holds
    // nothing) and a spring stretched 2 m (stretching is its job).
    const BodyId k1 = Body(w, {4, 0, 0}, BodyType::Kinematic), k2 = Body(w, {4, 1, 0}, BodyType::Kinematic);
    FixedJointDef carried;
    carried.body = k2;
    carried.connectedBody = k1;
    w.CreateFixedJoint(carried);
    SpringJointDef spring;
    spring.body = Body(w, {6, 0, 0});
    w.CreateSpringJoint(spring);
    EXPECT_NEAR(tools::WidestJointGap(w, scratch), 0.f, 1e-5f);

    w.SetPose(b, {0.25f, 1, 0}, Quaternion{1, 0, 0, 0});
    w.SetPose(d, {2, 1.1f, 0}, Quaternion{1, 0, 0, 0});
    w.SetPose(k2, {4, 2, 0}, Quaternion{1, 0, 0, 0});
    w.SetPose(spring.body, {6, 2, 0}, Quaternion{1, 0, 0, 0});
    EXPECT_NEAR(tools::WidestJointGap(w, scratch), 0.25f, 1e-5f);
}

TEST(PhysicsStats, CargoDriftCountsFromWhereItWasLeftAndHoldsPenaltiesOut) {
    const int bone = 0, other = 0;
    const void* A = &bone;
    const void* B = &other;
    struct Step {
        char what;  // 'r' rest, 'm' measure, 'h' hold
        const void* bone;
        float x;
        double t;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        float max;
    } cases[] = {
        {"in flight, from where it was left", {{'r', A, 0.f, 0}, {'r', A, 0.3f, 0.1}, {'m', A, 0.35f, 0.2}, {'m', A, 0.4f, 0.3}}, 0.1f},
        {"a bone first seen in flight starts there", {{'m', B, 1.f, 0.2}, {'m', B, 1.05f, 0.3}}, 0.05f},
        {"the second after a penalty is left out",
         {{'r', A, 0.f, 0}, {'m', A, 0.02f, 1.0}, {'h', A, 0.f, 1.0}, {'m', A, 0.5f, 1.5}, {'m', A, 0.6f, 1.99}}, 0.02f},
        {"after it, the cargo counts from where the penalty left it",
         {{'r', A, 0.f, 0}, {'h', A, 0.f, 1.0}, {'m', A, 0.6f, 1.5}, {'m', A, 0.5f, 2.0}, {'m', A, 0.58f, 2.5}}, 0.08f},
        {"a second penalty within the first's second holds on",
         {{'r', A, 0.f, 0}, {'h', A, 0.f, 1.0}, {'h', A, 0.f, 1.8}, {'m', A, 0.5f, 2.0}, {'m', A, 0.6f, 2.79}, {'m', A, 0.7f, 2.8},
          {'m', A, 0.74f, 3.0}},
         0.04f},
    };
    for (const Case& c : cases) {
        tools::CargoDrift drift;
        drift.Rest(B, {9.f, 9.f, 9.f});  // a stale pose of an earlier level
        drift.Reset();
        for (const Step& s : c.steps) {
            if (s.what == 'r') drift.Rest(s.bone, {s.x, 0.f, 0.f});
            if (s.what == 'm') drift.Measure(s.bone, {s.x, 0.f, 0.f}, s.t);
            if (s.what == 'h') drift.Hold(s.t);
        }
        EXPECT_NEAR(drift.Max(), c.max, 1e-6f) << c.name;
    }
}

// The program prints one line per level at its verdict, before the bot's verdict line opens the
// popup three seconds later, with the same level number.
TEST(PhysicsStats, TheProgramPrintsALinePerVerdictWithTheBotsLevelNumber) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("liftload-stats-" + std::to_string(getpid()))).string();
    const e2e::RunResult r =
        e2e::Exec("--headless --autoplay --levels 2 --skill 1 --seed 1 --physics-stats --data-dir " + dir);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::regex stats(R"(physics (\d+) joint_gap_max (\d+\.\d{4}) cargo_moved_max (\d+\.\d{4}))");
    const std::regex verdict(R"(level (\d+) (win|lose) .*)");
    std::istringstream out(r.out);
    std::vector<std::string> levels;
    std::string pending;  // the level of a stats line awaiting its verdict
    for (std::string line; std::getline(out, line);) {
        std::smatch m;
        if (std::regex_match(line, m, stats)) {
            EXPECT_TRUE(pending.empty()) << "two stats lines for one verdict: " << line;
            pending = m[1];
        } else if (std::regex_match(line, m, verdict)) {
            EXPECT_EQ(pending, m[1].str()) << line;
            levels.push_back(m[1]);
            pending.clear();
        } else if (line.rfind("physics", 0) == 0) {
            ADD_FAILURE() << "malformed: " << line;
        }
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"1", "2"})) << r.out;
}

}  // namespace
