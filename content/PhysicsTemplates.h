#pragma once
// The physical templates: plain bodies, colliders and joints that the cargo and rocket content
// dress with their behaviours and looks.
//
// - "HumanoidRagdoll": a passenger of about 1.3 units, 13 bones joined by character joints. The
//   template's root is the pelvis bone itself (its body and collider), so the root collider that
//   the game-over volumes look for travels with the body; the other twelve bones are named after
//   their bone types. It faces +z and stands with its feet 0.715 below the root.
// - "Crate": a one-bone ragdoll, a box whose root is the bone.
// - "RocketBody": one kinematic body whose compound of colliders is the hull, nose, fins, a deck
//   and a ledge in front (-z) where the cargo stands, and empty placement points at the hips
//   height of a passenger standing there: "Points/MainPoint", "Points/AdditionalPoint1..3".
#include <array>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace content {

inline constexpr const char* kHumanoidRagdollTemplate = "HumanoidRagdoll";
inline constexpr const char* kCrateTemplate = "Crate";
inline constexpr const char* kRocketBodyTemplate = "RocketBody";

inline constexpr int kRagdollBoneCount = 13;
// In the order of the game's bone types.
inline constexpr std::array<const char*, kRagdollBoneCount> kRagdollBoneNames = {
    "Pelvis",   "LeftHips",  "LeftKnee",   "LeftFoot",    "RightHips",   "RightKnee", "RightFoot",
    "LeftArm",  "LeftElbow", "RightArm",   "RightElbow",  "MiddleSpine", "Head"};

// The placement points of the rocket body, main first.
inline constexpr std::array<const char*, 4> kRocketPointPaths = {
    "Points/MainPoint", "Points/AdditionalPoint1", "Points/AdditionalPoint2", "Points/AdditionalPoint3"};

// The game's physics world. Twenty solver passes a step, the joints' rows warm started from the
// last step: with Bullet's ten, the long chains a strapped passenger makes (belt springs,
// thirteen bones, the shelf under the feet) were left with an error every step that crept: feet
// slid sideways along the shelf, bodies slumped and a steady pull opened a joint centimetres.
// Fifteen passes let the cargo stray past what the flight allows on some levels.
engine::WorldDef GameWorld();

// Registers the three templates, and gives the engine its physics module (the game's world) if it
// has none yet.
void RegisterPhysicsTemplates(engine::Engine& engine);

// The builders, for content that makes variants of these bodies.
void BuildHumanoidRagdoll(engine::GameObject& root);
void BuildCrate(engine::GameObject& root);
void BuildRocketBody(engine::GameObject& root);

// The object of a bone of a ragdoll made by BuildHumanoidRagdoll (the root for the pelvis), or
// null.
engine::GameObject* FindRagdollBone(engine::GameObject& ragdollRoot, int boneIndex);

}  // namespace content
