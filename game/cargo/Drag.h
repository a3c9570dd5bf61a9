#pragma once
#include <optional>
// Dragging the cargo into place: a touched handle's bone is pulled by a spring towards an
// invisible mover that follows the finger, the whole body swinging along; on release the body
// freezes in its new pose and the bone is tied back by a stopper spring.
#include <vector>

#include "game/cargo/Shipment.h"

namespace engine {
class Camera;
}

namespace game {

class TouchHandler;

// Spring settings of the mover (while dragging) or of the stopper (at rest).
struct JointParameters {
    float drag = 0.f;         // mover: the dragged bone's drag while dragged; stopper: its body's
    float angularDrag = 0.f;
    float mass = 0.f;         // of the mover or stopper body
    float spring = 0.f;
    float springSpine = 0.f;  // the mover's spring for spine handles; the stopper never uses it
    float damper = 0.f;
    float maxDistance = 0.f;  // within it the spring pulls not at all
    template <class V>
    void Fields(V& v) {
        v("drag", drag);
        v("angularDrag", angularDrag);
        v("mass", mass);
        v("spring", spring);
        v("springSpine", springSpine);
        v("damper", damper);
        v("maxDistance", maxDistance);
    }
};

class DragParameters : public ObjectConfig {
public:
    static constexpr const char* ShortName = "DragParameters";
    static constexpr const char* FullName = "Main.Cargo.DragParameters";
    JointParameters moverParameters;
    JointParameters jointStopperParameters;
    template <class V>
    void Fields(V& v) {
        v("moverParameters", moverParameters);
        v("jointStopperParameters", jointStopperParameters);
    }
};

// A touchable handle of one bone. Its object is active only while dragging is enabled, so the
// touch ray can find it only then; it is registered under its own object.
class DragElement : public Behaviour {
public:
    bool IsSpine = false;
    std::vector<BoneType> moveElements;  // kept for the data
    MoveTypePelv freezType = MoveTypePelv::Kinematic;
    Ref<Bone> DragObject;          // the bone that is pulled
    Ref<Transform> ConnectedAnchor;  // a direct child of the bone's object: where both springs hold
    Ref<SpringJoint> _joint;       // the stopper's
    Ref<Rigidbody> _stopperBody;

    // A new stopper at the anchor; an earlier one is not removed (DeactivateStopper first).
    void SetUpSpring(const JointParameters& parameters);
    void ActivateStopper(const JointParameters& parameters) { SetUpSpring(parameters); }
    void DeactivateStopper();

    // The dragged bone's body, or null.
    Rigidbody* DragBody() const;
    // The anchor's local position on the bone (zero without an anchor).
    Vector3 AnchorOnBone() const;

    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    bool _registered = false;
};

// One shipment's dragging: listens to the drag touch handler and runs the drag of the touched
// handle when that handle belongs to its own ragdoll.
class DragRigidHandler : public ShipmentLogic {
public:
    Ref<RagdollHandler> _ragdoll;
    Ref<RagdollParametersProvider> _parametersProvider;
    Ref<DragElement> _dragElement;  // last touched handle of our own ragdoll
    Ref<Rigidbody> _moverBody;
    Ref<SpringJoint> _joint;        // the mover's
    bool _isDown = false;

    // Raised when a drag takes hold of a handle, and when it lets go of it (the finger lifted,
    // or the drag cut short): the game scene's builder frames the dragging around them.
    static Event<>& DragStarted();
    static Event<>& DragEnded();

    void Init() override;
    // A drag cut short (the shipment deactivated or destroyed) leaves no mover behind.
    void OnDisable() override;
    void OnDestroy() override { _dispos.Clear(); }

    // The drag under way, if any: the handle it pulls.
    DragElement* Dragged() const { return _drag.active ? _drag.element.Get() : nullptr; }
    GameObject* Mover() const { return _moverBody ? &_moverBody->gameObject() : nullptr; }

private:
    struct ActiveDrag {
        bool active = false;
        bool released = false;  // the mover is gone; only the freeze is left
        Ref<DragElement> element;
        Ref<Rigidbody> bone;
        float grabDistance = 0.f;
        float drag = 0.f, angularDrag = 0.f;  // the bone's at the grab
        RoutineHandle routine;
    };

    DragParameters* Parameters() const;
    Camera* RayCamera() const;
    static TouchHandler* CurrentTouch();

    void GetObject(GameObject* obj);
    void OnDown(bool isDown);
    void CreateMover();
    void SetupJoint(SpringJoint& joint, DragElement& draggable);
    Routine DragRoutine();
    void MoveMover();
    void Release();
    void Freeze();
    // Ends a drag still under way at once, as its release and freeze would.
    void FinishDrag();

    SubscriptionBag _dispos;
    ActiveDrag _drag;
    // How high the body stood over the rocket before its first drag (see Freeze).
    std::optional<float> _standingClearance;
};

}  // namespace game
