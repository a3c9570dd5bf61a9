#pragma once
// A 13-bone humanoid ragdoll about 1.3 units tall, as plain data: capsules for limbs and head,
// boxes for pelvis, chest and feet, masses 0.1 to 1, each bone joined to its parent by a character
// joint with limits a person could reach. Used by the stability tests and by the physics benchmark,
// which builds the same bones once through PhysicsWorld and once directly in Bullet.
#include <array>

#include "engine/physics/PhysicsWorld.h"

namespace engine::testing {

struct RagdollBone {
    const char* name;
    int parent;  // index into the bone table, -1 for the root
    ShapeGeometry geometry;
    Vector3 center;  // standing pose, feet on y = 0
    float mass;
    Vector3 joint;  // joint position in the standing pose
    Vector3 twistAxis;
    Vector3 swingAxis;
    CharacterLimits limits;
};

inline CharacterLimits Limits(float lowTwist, float highTwist, float swing1, float swing2) {
    CharacterLimits l;
    l.lowTwist.limit = lowTwist;
    l.highTwist.limit = highTwist;
    l.swing1.limit = swing1;
    l.swing2.limit = swing2;
    return l;
}

inline constexpr int kRagdollBones = 13;

// In the order of the game's bone types: pelvis, left leg, right leg, left arm, right arm, spine,
// head. Legs hinge about x (positive bends the limb backwards), arms about z and y.
inline const std::array<RagdollBone, kRagdollBones>& HumanoidBones() {
    static const std::array<RagdollBone, kRagdollBones> bones = {{
        {"Pelvis", -1, ShapeGeometry::Box({0.12f, 0.06f, 0.08f}), {0.f, 0.715f, 0.f}, 1.0f, {}, {}, {}, {}},
        {"LeftHips", 0, ShapeGeometry::Capsule(0.05f, 0.30f), {-0.07f, 0.495f, 0.f}, 0.5f, {-0.07f, 0.65f, 0.f},
         {1, 0, 0}, {0, 0, 1}, Limits(-80, 20, 30, 15)},
        {"LeftKnee", 1, ShapeGeometry::Capsule(0.045f, 0.28f), {-0.07f, 0.195f, 0.f}, 0.3f, {-0.07f, 0.34f, 0.f},
         {1, 0, 0}, {0, 0, 1}, Limits(-2, 100, 3, 3)},
        {"LeftFoot", 2, ShapeGeometry::Box({0.045f, 0.025f, 0.08f}), {-0.07f, 0.025f, 0.03f}, 0.2f,
         {-0.07f, 0.052f, 0.f}, {1, 0, 0}, {0, 0, 1}, Limits(-45, 30, 30, 15)},
        {"RightHips", 0, ShapeGeometry::Capsule(0.05f, 0.30f), {0.07f, 0.495f, 0.f}, 0.5f, {0.07f, 0.65f, 0.f},
         {1, 0, 0}, {0, 0, 1}, Limits(-80, 20, 30, 15)},
        {"RightKnee", 4, ShapeGeometry::Capsule(0.045f, 0.28f), {0.07f, 0.195f, 0.f}, 0.3f, {0.07f, 0.34f, 0.f},
         {1, 0, 0}, {0, 0, 1}, Limits(-2, 100, 3, 3)},
        {"RightFoot", 5, ShapeGeometry::Box({0.045f, 0.025f, 0.08f}), {0.07f, 0.025f, 0.03f}, 0.2f,
         {0.07f, 0.052f, 0.f}, {1, 0, 0}, {0, 0, 1}, Limits(-45, 30, 30, 15)},
        {"LeftArm", 11, ShapeGeometry::Capsule(0.04f, 0.26f, Axis::X), {-0.25f, 0.98f, 0.f}, 0.25f,
         {-0.115f, 0.98f, 0.f}, {0, 0, 1}, {0, 1, 0}, Limits(-70, 60, 50, 30)},
        {"LeftElbow", 7, ShapeGeometry::Capsule(0.035f, 0.24f, Axis::X), {-0.51f, 0.98f, 0.f}, 0.15f,
         {-0.385f, 0.98f, 0.f}, {0, 1, 0}, {0, 0, 1}, Limits(-5, 120, 5, 10)},
        {"RightArm", 11, ShapeGeometry::Capsule(0.04f, 0.26f, Axis::X), {0.25f, 0.98f, 0.f}, 0.25f,
         {0.115f, 0.98f, 0.f}, {0, 0, 1}, {0, 1, 0}, Limits(-60, 70, 50, 30)},
        {"RightElbow", 9, ShapeGeometry::Capsule(0.035f, 0.24f, Axis::X), {0.51f, 0.98f, 0.f}, 0.15f,
         {0.385f, 0.98f, 0.f}, {0, 1, 0}, {0, 0, 1}, Limits(-120, 5, 5, 10)},
        {"MiddleSpine", 0, ShapeGeometry::Box({0.11f, 0.13f, 0.07f}), {0.f, 0.915f, 0.f}, 0.8f, {0.f, 0.78f, 0.f},
         {1, 0, 0}, {0, 0, 1}, Limits(-20, 30, 15, 15)},
        {"Head", 11, ShapeGeometry::Capsule(0.08f, 0.22f), {0.f, 1.17f, 0.f}, 0.4f, {0.f, 1.05f, 0.f}, {1, 0, 0},
         {0, 0, 1}, Limits(-30, 30, 20, 25)},
    }};
    return bones;
}

struct Ragdoll {
    std::array<BodyId, kRagdollBones> bones{};
    std::array<JointId, kRagdollBones> joints{};  // joints[0] stays null: the pelvis is the root
};

// Builds the ragdoll standing with its feet at `offset`. Bone i gets user id userBase + i.
inline Ragdoll BuildRagdoll(PhysicsWorld& world, const Vector3& offset, uint64_t userBase = 0,
                            float angularDrag = 0.05f, int layer = 0) {
    Ragdoll r;
    const auto& bones = HumanoidBones();
    for (int i = 0; i < kRagdollBones; ++i) {
        BodyDef def;
        def.position = bones[i].center + offset;
        def.mass = bones[i].mass;
        def.angularDrag = angularDrag;
        def.userId = userBase + uint64_t(i);
        def.name = bones[i].name;
        r.bones[i] = world.CreateBody(def);
        ShapeDef shape;
        shape.geometry = bones[i].geometry;
        shape.userId = userBase + uint64_t(i);
        shape.layer = layer;
        world.CreateShape(r.bones[i], shape);
    }
    for (int i = 1; i < kRagdollBones; ++i) {
        CharacterJointDef def;
        def.body = r.bones[i];
        def.connectedBody = r.bones[bones[i].parent];
        def.anchor = bones[i].joint - bones[i].center;
        def.axis = bones[i].twistAxis;
        def.swingAxis = bones[i].swingAxis;
        def.limits = bones[i].limits;
        r.joints[i] = world.CreateCharacterJoint(def);
    }
    return r;
}

}  // namespace engine::testing
