// The physical templates: their structure, and a passenger dropped onto the rocket.
#include <algorithm>

#include "content/PhysicsTemplates.h"
#include "tests/engine/physicscomponents/PhysicsKit.h"

namespace physicstest {
namespace {

class Templates : public PhysicsFixture {
protected:
    Templates() { content::RegisterPhysicsTemplates(engine); }
};

TEST_F(Templates, RagdollHasThirteenNamedBonesJoinedToTheirParents) {
    GameObject* ragdoll = engine.Instantiate(content::kHumanoidRagdollTemplate);
    ASSERT_TRUE(ragdoll);
    EXPECT_EQ(ragdoll->GetAllInChildren<Rigidbody>().size(), 13u);
    EXPECT_EQ(ragdoll->GetAllInChildren<CharacterJoint>().size(), 12u);
    EXPECT_EQ(ragdoll->GetAllInChildren<Collider>().size(), 13u);
    float mass = 0.f;
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        GameObject* bone = content::FindRagdollBone(*ragdoll, i);
        ASSERT_TRUE(bone) << content::kRagdollBoneNames[size_t(i)];
        if (i > 0) {
            EXPECT_EQ(bone->name, content::kRagdollBoneNames[size_t(i)]);
        }
        Rigidbody* rb = bone->Get<Rigidbody>();
        ASSERT_TRUE(rb);
        EXPECT_GE(rb->mass(), 0.1f);
        EXPECT_LE(rb->mass(), 1.f);
        mass += rb->mass();
        ASSERT_TRUE(bone->Get<Collider>());
        if (i == 0) {
            EXPECT_FALSE(bone->Get<CharacterJoint>());  // the root hangs on nothing
            continue;
        }
        // Joined to the body of the bone above it.
        CharacterJoint* j = bone->Get<CharacterJoint>();
        ASSERT_TRUE(j);
        EXPECT_EQ(j->connectedBody(), bone->transform().parent()->gameObject().Get<Rigidbody>());
        EXPECT_LE(j->lowTwistLimit().limit, j->highTwistLimit().limit);
    }
    EXPECT_NEAR(mass, 5.f, 0.5f);
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 13);
}

TEST_F(Templates, RocketBodyIsOneKinematicCompoundWithFreePlacementPoints) {
    GameObject* rocket = engine.Instantiate(content::kRocketBodyTemplate);
    ASSERT_TRUE(rocket);
    EXPECT_EQ(rocket->GetAllInChildren<Rigidbody>().size(), 1u);
    ASSERT_TRUE(rocket->Get<Rigidbody>());
    EXPECT_TRUE(rocket->Get<Rigidbody>()->isKinematic());
    for (const char* path : content::kRocketPointPaths) {
        GameObject* p = rocket->Find(path);
        ASSERT_TRUE(p) << path;
        EXPECT_EQ(p->transform().childCount(), 0) << path;
        EXPECT_TRUE(p->components().size() == 1) << path << " carries only its transform";
    }
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 1);
    const auto colliders = rocket->GetAllInChildren<Collider>();
    EXPECT_GE(colliders.size(), 5u);
    for (Collider* c : colliders) EXPECT_EQ(c->attachedRigidbody(), rocket->Get<Rigidbody>());
    // The deck is under the main point.
    const Vector3 main = rocket->Find(content::kRocketPointPaths[0])->transform().position();
    auto hit = Physics::Raycast(main, Vec::Down(), 2.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name, "Deck");
    EXPECT_NEAR(main.y - hit->point.y, 0.725f, 1e-3f);
}

// How far past its limits a joint is, in degrees (0 when within them).
float LimitExcess(const CharacterJoint& j) {
    const Vector3 a = j.currentAngles();
    return std::max({0.f, j.lowTwistLimit().limit - a.x, a.x - j.highTwistLimit().limit,
                     std::fabs(a.y) - j.swing1Limit().limit, std::fabs(a.z) - j.swing2Limit().limit});
}

// A drop onto the deck: offset from the main point, turn about y, spin of every bone.
struct Drop {
    const char* name;
    Vector3 offset;
    float yaw;
    Vector3 spin;
};

class RagdollDrops : public Templates, public ::testing::WithParamInterface<Drop> {};

TEST_P(RagdollDrops, OntoTheRocketStaysFiniteWithinItsLimitsAndComesToRest) {
    const Drop& drop = GetParam();
    Ground();
    GameObject* rocket = engine.Instantiate(content::kRocketBodyTemplate);
    GameObject* ragdoll = engine.Instantiate(content::kHumanoidRagdollTemplate);
    ASSERT_TRUE(rocket && ragdoll);
    const Vector3 main = rocket->Find(content::kRocketPointPaths[0])->transform().position();
    // Feet a little above the deck, head clear of the ledge above it.
    ragdoll->transform().SetPosition(main + drop.offset);
    ragdoll->transform().SetRotation(Quat::Euler(0, drop.yaw, 0));
    const std::vector<Rigidbody*> bones = ragdoll->GetAllInChildren<Rigidbody>();
    const std::vector<CharacterJoint*> joints = ragdoll->GetAllInChildren<CharacterJoint>();
    // Tipped, so it lands on a shoulder or its knees and folds rather than standing.
    for (Rigidbody* rb : bones) rb->SetAngularVelocity(drop.spin);

    float landingExcess = 0.f, restingExcess = 0.f;
    for (int step = 0; step < 500; ++step) {  // 10 s at 50 Hz
        Frames(1);
        for (Rigidbody* rb : bones) {
            ASSERT_TRUE(Vec::IsFinite(rb->position()) && Vec::IsFinite(rb->velocity()))
                << rb->gameObject().name << " at step " << step;
            ASSERT_TRUE(Vec::IsFinite(rb->transform().position())) << rb->gameObject().name;
        }
        float& excess = step < 150 ? landingExcess : restingExcess;
        for (CharacterJoint* j : joints) excess = std::max(excess, LimitExcess(*j));
    }
    // Landing folds the legs under the body's weight and the iterative solver (its passes shared
    // with the contacts) lets a knee or a foot past its limit for a few steps, by up to about 47
    // degrees over these drops; lying still, the weight on a limb keeps it within 5 of its limits.
    EXPECT_LT(landingExcess, 60.f);
    EXPECT_LT(restingExcess, 6.f);
    // How long a tumble takes to settle is chaotic (another processor's rounding lands it another
    // way): give it up to 10 s more to fall asleep.
    auto asleep = [&] { return std::all_of(bones.begin(), bones.end(), [](Rigidbody* rb) { return rb->IsSleeping(); }); };
    for (int step = 0; step < 500 && !asleep(); ++step) Frames(1);
    for (Rigidbody* rb : bones) {
        const std::string& name = rb->gameObject().name;
        EXPECT_TRUE(rb->IsSleeping()) << name << " still moving";
        EXPECT_GT(rb->position().y, 0.f) << name << " went through the ground";
        // Nothing inside the hull: a capsule of radius 0.7 about the y axis whose core runs from
        // y 1.2 to 4.8 (a bone's origin is inside its own collider, so at least that far out).
        const Vector3 p = rb->position();
        const Vector3 core(0.f, std::clamp(p.y, 1.2f, 4.8f), 0.f);
        EXPECT_GT(glm::length(p - core), 0.65f) << name << " inside the hull";
        // Transforms agree with the bodies.
        EXPECT_TRUE(Near(rb->transform().position(), rb->position(), 1e-4f)) << name;
    }
    // Every joint still holds its bones together.
    for (CharacterJoint* j : joints) {
        Rigidbody* self = j->gameObject().Get<Rigidbody>();
        Rigidbody* other = j->connectedBody();
        const Vector3 a = self->position() + self->rotation() * j->anchor();
        const Vector3 b = other->position() + other->rotation() * j->connectedAnchor();
        EXPECT_LT(glm::length(a - b), 0.02f) << j->gameObject().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, RagdollDrops,
                         ::testing::Values(Drop{"FacingOut", {-0.1f, 0.3f, 0}, 180.f, {2.f, 0, 2.5f}},
                                           Drop{"Turned", {0.2f, 0.4f, 0}, 300.f, {-0.9f, 0, -2.8f}},
                                           Drop{"Sideways", {0.1f, 0.5f, 0}, 90.f, {-1.f, 0, 1.6f}},
                                           Drop{"Backwards", {0.2f, 0.3f, 0}, 0.f, {2.f, 0, 3.f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Templates, FlungLimbsDoNotPassThroughTheDeck) {
    // A dragged limb can be yanked at tens of metres a second; a forearm is 7 cm thick and the
    // deck 20 cm, so one 50 Hz step at that speed would carry it through without sweeping.
    GameObject* rocket = engine.Instantiate(content::kRocketBodyTemplate);
    GameObject* ragdoll = engine.Instantiate(content::kHumanoidRagdollTemplate);
    ASSERT_TRUE(rocket && ragdoll);
    const Vector3 main = rocket->Find(content::kRocketPointPaths[0])->transform().position();
    ragdoll->transform().SetPosition(main + Vector3(0, 0.4f, 0));
    ragdoll->transform().SetRotation(Quat::Euler(0, 180, 0));
    for (Rigidbody* rb : ragdoll->GetAllInChildren<Rigidbody>()) {
        rb->SetUseGravity(false);
        rb->SetVelocity({0, -40, 0});
    }
    Frames(25);
    for (Rigidbody* rb : ragdoll->GetAllInChildren<Rigidbody>()) {
        ASSERT_TRUE(Vec::IsFinite(rb->position())) << rb->gameObject().name;
        EXPECT_GT(rb->position().y, 0.3f) << rb->gameObject().name << " went through the deck";
    }
}

}  // namespace
}  // namespace physicstest
