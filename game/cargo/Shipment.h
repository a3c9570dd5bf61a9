#pragma once
// A shipment is one piece of cargo, a passenger or a crate, whose body is a ragdoll. The
// handler owns the level's shipments and is how the rest of the game reaches them.
#include <vector>

#include "game/cargo/Ragdoll.h"

namespace game {

enum class MoveTypePelv { Kinematic = 0, Rotate = 1 };

class ShakeParameters : public ObjectConfig {
public:
    static constexpr const char* ShortName = "ShakeParameters";
    static constexpr const char* FullName = "Main.Cargo.ShakeParameters";
    ForceMode forceMode = ForceMode::VelocityChange;
    Vector3 _force{45.f, 45.f, 45.f};
    bool _randomDirection = true;
    float duration = 0.5f;  // kept for the data
    // With a random direction, each axis gets its own random sign, drawn x, y, z.
    Vector3 Force() const;
    template <class V>
    void Fields(V& v) {
        v("forceMode", forceMode);
        v("_force", _force);
        v("_randomDirection", _randomDirection);
        v("duration", duration);
    }
};

class Shakeable : public Behaviour {
public:
    AssetRef<ShakeParameters> _parameters;
};

class ShipmentLogic : public Behaviour {
public:
    virtual void Init() = 0;
};

class ShipmentLogicHandler : public ShipmentLogic {
public:
    std::vector<Ref<ShipmentLogic>> logicElement;
    void Init() override;
};

class ShipmentBase : public Behaviour {
public:
    Ref<RagdollHandler> ragdollHandler;
    std::vector<Ref<ShipmentLogic>> logicElements;

    RagdollHandler* Ragdoll() const { return ragdollHandler.Get(); }
    virtual void Initialize() = 0;
    virtual void EnableDrag() = 0;
    virtual void DisableDrag() = 0;
    virtual void ActivateRigid(const std::vector<BoneType>& activeComponents, MoveTypePelv pelvType) = 0;
    virtual void EnableRagdoll() = 0;
    virtual void DisableRagdoll() = 0;
    // Simulated and re-parented under `parent`, keeping its world pose: left behind.
    void OnLevelFailure(Transform* parent);
};

class Shipment : public ShipmentBase {
public:
    void Initialize() override;
    void EnableDrag() override;
    void DisableDrag() override;
    void ActivateRigid(const std::vector<BoneType>& activeComponents, MoveTypePelv pelvType) override;
    void EnableRagdoll() override;
    void DisableRagdoll() override;
};

class ShipmentHandler : public Behaviour {
public:
    static ShipmentHandler* Instance;
    Ref<Transform> _ground;
    // Still on board, in creation order. Entries whose object was destroyed read as null and
    // are skipped by every operation.
    std::vector<Ref<ShipmentBase>> Shipments;

    void EnableDrag();
    void DisableDrag();
    void EnableRagdoll();
    void DisableRagdoll();
    void SetParameters(const RagdollParameters* parameters);
    void SetDragParameters();
    void SetFlyParameters();
    // While the belts close in at the launch the cargo is weightless and limp, and whatever sets
    // a bone moving then (a bead sweeping over it, a knee the finger left pressed into the rail
    // coming free) sent it on until a joint's limit stopped it: a shin folded back 19 cm, a
    // shoulder swung 9 cm out. Damped hard meanwhile, a bone comes to rest within centimetres;
    // the flight parameters at lift-off take over from this.
    static constexpr float kFasteningDamping = 8.f;
    void DampForFastening();
    void OnFell(ShipmentBase* shipment);
    // A shipment destroyed on board (a destructive volume took it): out of the list, and the
    // level is lost when it was the last one on board. One no longer listed changes nothing, so
    // a shipment that already fell does not fail the level twice.
    void OnLost(ShipmentBase* shipment);
    void Clear();
    // The transforms of the shipments on board, for the position adjuster.
    std::vector<Transform*> ShipmentTransforms() const;

    void OnCreate() override { Instance = this; }
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void OnLevelFailure();
    bool Remove(ShipmentBase* shipment);  // whether it was listed
    void FailWhenEmpty();
    SubscriptionBag _subs;
};

// Registers the ragdoll, drag and shake parameter assets and their enumerations.
void RegisterCargoAssetTypes();

}  // namespace game
