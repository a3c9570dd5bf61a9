#pragma once
// A shipment's body: bones that are rigid bodies joined by character joints, switched as a
// whole between simulated and kinematic, tuned from parameter sets, and pushed by shakes.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/physics/components/PhysicsComponents.h"
#include "game/common/ExtendedMono.h"
#include "game/common/ObjectConfig.h"

namespace engine {
class AssetReader;
// A physics material in a data file: {"friction": 0.6, "bounciness": 0, "frictionCombine":
// "Average", "bounceCombine": "Average"}, each field optional.
void ReadAssetValue(AssetReader& reader, const nlohmann::json& j, PhysicsMaterial& out, const std::string& path);
}  // namespace engine

namespace game {

class DragElement;
class DragParameters;
class ShakeParameters;
class RagdollHandler;

enum class BoneType {
    Pelvis = 0,
    LeftHips = 1,
    LeftKnee = 2,
    LeftFoot = 3,
    RightHips = 4,
    RightKnee = 5,
    RightFoot = 6,
    LeftArm = 7,
    LeftElbow = 8,
    RightArm = 9,
    RightElbow = 10,
    MiddleSpine = 11,
    Head = 12
};

struct LimitSettings {
    float limit = 0.f;
    float bounciness = 0.f;
    float contactDistance = 0.f;
    SoftJointLimit Get() const;
    template <class V>
    void Fields(V& v) {
        v("limit", limit);
        v("bounciness", bounciness);
        v("contactDistance", contactDistance);
    }
};

// One bone's tuning.
struct RagdollSettings {
    BoneType type = BoneType::Pelvis;
    float mass = 3.125f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // What the bone's joint spends holding the pose it has when these settings are applied
    // (N m per axis; see CharacterLimits::holdTorque): a limp body slumps, swings its limbs and
    // folds when nothing holds it; one that holds gives under a jolt and comes back.
    float holdTorque = 0.f;
    std::optional<PhysicsMaterial> physicsMaterial;  // none: the collider gets no material
    LimitSettings lowTwist, highTwist, swing1, swing2;
    template <class V>
    void Fields(V& v) {
        v("type", type);
        v("mass", mass);
        v("drag", drag);
        v("angularDrag", angularDrag);
        v("useGravity", useGravity);
        v("holdTorque", holdTorque);
        v("physicsMaterial", physicsMaterial);
        v("lowTwist", lowTwist);
        v("highTwist", highTwist);
        v("swing1", swing1);
        v("swing2", swing2);
    }
};

class RagdollParameters : public ObjectConfig {
public:
    static constexpr const char* ShortName = "RagdollParameters";
    static constexpr const char* FullName = "Main.Cargo.RagdollParameters";
    RagdollParameters();  // eleven entries of the defaults, no feet
    std::vector<RagdollSettings> ragdollData;
    template <class V>
    void Fields(V& v) {
        v("ragdollData", ragdollData);
    }
};

class BonePhysics : public Behaviour {
public:
    Ref<RagdollHandler> mainHandler;
    BoneType ragdollType = BoneType::Pelvis;
    Ref<Rigidbody> _rigidbody;
    Ref<CharacterJoint> attachedJoint;
    Ref<Collider> _collider;
    uint8_t constraints = 0;  // the body's freeze flags at start; every restore writes them back

    Rigidbody* rigidbody() const { return _rigidbody.Get(); }
    void SetParameters(const RagdollSettings* parameters);
    void SetKinematic();
    // How far apart the two anchors of its joint are (0 without one): a bone on its joint is at
    // most millimetres off it.
    float JointGap() const;
    // Moves the bone, and the bones below it, so that its joint's anchors meet again.
    void CloseJoint();
    // Wires the fields from the object; the cargo builders call it once the bone is built.
    void Reset();
    void OnFirstFrame() override;
};

class Bone : public Behaviour {
public:
    bool IsAttached = false;
    BonePhysics* Physics() const { return _physics.Get(); }
    void Reset();  // Physics = the first BonePhysics in the object or its children
    void OnFirstFrame() override;
    void OnDestroy() override;
    Ref<BonePhysics> _physics;
};

class RagdollParametersProvider : public Behaviour {
public:
    AssetRef<RagdollParameters> _defaultParameters, _flyParameters;
    AssetRef<DragParameters> _dragParameters;
    AssetRef<ShakeParameters> _shakeParameters;
    RagdollParameters* DefaultParameters() const;
    RagdollParameters* FlyParameters() const;
    DragParameters* DragParams() const;  // `DragParameters` collides with the class name
    ShakeParameters* Shake() const;
};

class RagdollHandler : public ExtendedMono {
public:
    Ref<Rigidbody> _mainBody;  // kept for the data
    Ref<RagdollParametersProvider> _parameters;
    std::vector<Ref<Bone>> _bones;
    std::vector<Ref<DragElement>> dragElements;

    void ActivateAny(const std::vector<BoneType>& elements);
    void ActivateAnyRotate(const std::vector<BoneType>& elements);
    void ActivateAll();
    // Frozen in the pose it has, every joint closed first: a pose torn apart would stay so.
    void DeactivateAll();
    void SetParameters(const RagdollParameters* parameters);
    void SetDragParameters();
    void SetFlyParameters();
    // How far the lowest-standing bone is above the rocket under it (a ray down from each bone;
    // infinite when none is over the rocket).
    float Clearance() const;
    // Lowers the whole body by `drop` (a frozen body: its bones follow the root).
    void Lower(float drop);
    void StarDrag();
    void StopDrag();
    void SetUpSpringFreeze();
    // Every bone's linear and angular drag, until parameters are applied again.
    void Damp(float drag, float angularDrag);
    void Shake(float multiplier);
    // Wires _bones and dragElements from the object's tree; the cargo builders call it once
    // the ragdoll is built.
    void Reset();
    bool Owns(const DragElement* element) const;
    // Between StarDrag and StopDrag: the handles can be touched.
    bool DragEnabled() const { return _dragEnabled; }
    const std::vector<Ref<Bone>>& Bones() const { return _bones; }

private:
    template <class Fn>
    void EachBody(Fn&& fn);
    bool _dragEnabled = false;
};

}  // namespace game
