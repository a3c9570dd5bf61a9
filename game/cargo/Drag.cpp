#include "game/cargo/Drag.h"

#include <cmath>

#include "engine/scene/Camera.h"
#include "game/camera/CameraHolder.h"
#include "game/common/ComponentStorage.h"
#include "game/input/TouchHandlers.h"

namespace game {

namespace {
// How far the mover may be ahead of the anchor it pulls.
constexpr float kMaxLead = 0.035f;

// Objects of ours that must stop acting now, not at the end of the frame.
void Discard(GameObject& go) {
    go.SetActive(false);
    Destroy(&go);
}
}  // namespace

// ---- DragElement ----

Rigidbody* DragElement::DragBody() const {
    if (!DragObject || !DragObject->Physics()) return nullptr;
    return DragObject->Physics()->rigidbody();
}

Vector3 DragElement::AnchorOnBone() const { return ConnectedAnchor ? ConnectedAnchor->localPosition() : Vector3(0.f); }

void DragElement::SetUpSpring(const JointParameters& parameters) {
    if (!DragBody()) {
        // A spring without its bone would tie the handle to a point in the world.
        Log::Error("DragElement on '" + gameObject().name + "': its bone has no body, so it gets no stopper");
        return;
    }
    GameObject& stopper = Engine::Current().CreateObject("SpringConnectorDrag", &transform());
    stopper.transform().SetPosition(ConnectedAnchor ? ConnectedAnchor->position() : transform().position());
    auto& body = stopper.Add<Rigidbody>();
    auto& joint = stopper.Add<SpringJoint>();
    body.SetDrag(parameters.drag);
    body.SetAngularDrag(parameters.angularDrag);
    // The engine refuses a mass of zero (a record left at its defaults): keep its own then.
    if (parameters.mass > 0.f) body.SetMass(parameters.mass);
    joint.SetSpring(parameters.spring);
    joint.SetDamper(parameters.damper);
    joint.SetMaxDistance(parameters.maxDistance);
    joint.SetConnectedBody(DragBody());
    joint.SetAnchor(Vector3(0.f));
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetConnectedAnchor(AnchorOnBone());
    _stopperBody = &body;
    _joint = &joint;
}

void DragElement::DeactivateStopper() {
    if (!_joint) return;
    Discard(_joint->gameObject());
    _joint = nullptr;
    _stopperBody = nullptr;
}

void DragElement::OnFirstFrame() {
    ComponentStorage::Add<DragElement>(this);
    _registered = true;
}

void DragElement::OnDestroy() {
    if (_registered && ComponentStorage::GetElement<DragElement>(&gameObject()) == this)
        ComponentStorage::Remove<DragElement>(this);
}

// ---- DragRigidHandler ----

Event<>& DragRigidHandler::DragStarted() {
    static PerEngine<Event<>> e;
    return e.Get();
}

Event<>& DragRigidHandler::DragEnded() {
    static PerEngine<Event<>> e;
    return e.Get();
}

DragParameters* DragRigidHandler::Parameters() const {
    return _parametersProvider ? _parametersProvider->DragParams() : nullptr;
}

Camera* DragRigidHandler::RayCamera() const {
    return CameraHolder::Instance ? CameraHolder::Instance->MainCamera() : nullptr;
}

TouchHandler* DragRigidHandler::CurrentTouch() {
    return TouchHandlersUpdater::Instance ? TouchHandlersUpdater::Instance->Find(CurrentTouchType::DragElement)
                                          : nullptr;
}

void DragRigidHandler::Init() {
    TouchHandler* touch = CurrentTouch();
    if (!touch) {
        Log::Error("DragRigidHandler on '" + gameObject().name + "': no touch handler for drag elements, so '" +
                   gameObject().name + "' cannot be dragged");
        return;
    }
    _dispos.Clear();
    _dispos.Add(touch->touchObject.Subscribe([this](const Ref<GameObject>& obj) { GetObject(obj.Get()); }));
    _dispos.Add(touch->isDown.Subscribe([this](const bool& down) { OnDown(down); }));
}

void DragRigidHandler::GetObject(GameObject* obj) {
    if (!obj) return;
    DragElement* element = ComponentStorage::GetElement<DragElement>(obj);
    // Every shipment hears the same touch; each drags only the handles of its own body.
    if (!_ragdoll || !_ragdoll->Owns(element)) element = nullptr;
    _dragElement = element;
}

void DragRigidHandler::OnDown(bool isDown) {
    _isDown = isDown;
    if (!isDown) return;
    // A press before the last drag settled: that drag ends as its release would have ended it.
    FinishDrag();
    RoutineHandle handle = StartRoutine(DragRoutine());
    if (_drag.active) _drag.routine = handle;
}

void DragRigidHandler::CreateMover() {
    GameObject& mover = Engine::Current().CreateObject("Mover");
    auto& body = mover.Add<Rigidbody>();
    body.SetIsKinematic(true);
    _moverBody = &body;
    _joint = &mover.Add<SpringJoint>();
}

void DragRigidHandler::SetupJoint(SpringJoint& joint, DragElement& draggable) {
    const JointParameters& p = Parameters()->moverParameters;
    joint.SetSpring(draggable.IsSpine ? p.springSpine : p.spring);
    joint.SetDamper(p.damper);
    joint.SetMaxDistance(p.maxDistance);
    joint.SetConnectedBody(draggable.DragBody());
    joint.SetAnchor(Vector3(0.f));
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetConnectedAnchor(draggable.AnchorOnBone());
    joint.transform().SetPosition(draggable.transform().position());
}

Routine DragRigidHandler::DragRoutine() {
    // A touch on something that is not one of our handles starts nothing.
    DragElement* element = _dragElement.Get();
    if (!element) co_return;
    if (!element->DragBody()) {
        Log::Error("DragRigidHandler on '" + gameObject().name + "': the handle '" + element->gameObject().name +
                   "' has no bone with a body to pull");
        co_return;
    }
    DragParameters* parameters = Parameters();
    if (!parameters) {
        Log::Error("DragRigidHandler on '" + gameObject().name + "': no drag parameters, so no drag");
        co_return;
    }
    if (_ragdoll && !_standingClearance) _standingClearance = _ragdoll->Clearance();
    if (_ragdoll) _ragdoll->ActivateAll();
    element->DeactivateStopper();
    if (!_joint) CreateMover();
    if (parameters->moverParameters.mass > 0.f) _moverBody->SetMass(parameters->moverParameters.mass);
    SetupJoint(*_joint, *element);

    _drag = ActiveDrag{};
    _drag.active = true;
    _drag.element = element;
    Camera* camera = RayCamera();
    _drag.grabDistance = camera ? glm::distance(camera->transform().position(), _moverBody->transform().position()) : 0.f;
    if (Rigidbody* bone = _joint->connectedBody()) {
        _drag.bone = bone;
        _drag.drag = bone->drag();
        _drag.angularDrag = bone->angularDrag();
        bone->SetDrag(parameters->moverParameters.drag);
        bone->SetAngularDrag(parameters->moverParameters.angularDrag);
    }
    DragStarted().Raise();

    // Dragging switched off under the finger (the launch) ends the drag as a release would.
    while (_isDown && _ragdoll && _ragdoll->DragEnabled()) {
        MoveMover();
        co_await NextFrame{};
    }
    Release();
    co_await NextFrame{};
    Freeze();
}

void DragRigidHandler::MoveMover() {
    Camera* camera = RayCamera();
    if (!camera || !_moverBody) return;
    // On a sphere around the camera: the grabbed part keeps its distance from the eye. The
    // pointer's ray starts on the near plane, so the distance is measured from the camera itself
    // (from the ray's start the part would be pushed a near-plane's depth away at every touch).
    Ray ray = camera->ScreenPointToRay(Input::mousePosition());
    Vector3 target = camera->transform().position() + ray.direction * _drag.grabDistance;
    // The mover leads the part it pulls by a bounded length, towards the finger, so the spring's
    // pull and the speed the damper sees are bounded too: a finger far ahead (flung across the
    // screen, or pressing a hand into the rocket) tore the limb off the body or pulled it through
    // the hull. The part still goes where the finger is, at the pace the body can follow.
    DragElement* element = _drag.element.Get();
    if (element && element->ConnectedAnchor) {
        const Vector3 anchor = element->ConnectedAnchor->position();
        const Vector3 lead = target - anchor;
        const float length = glm::length(lead);
        if (length > kMaxLead) target = anchor + lead * (kMaxLead / length);
    }
    _moverBody->transform().SetPosition(target);
}

void DragRigidHandler::Release() {
    if (Rigidbody* bone = _drag.bone.Get()) {
        bone->SetDrag(_drag.drag);
        bone->SetAngularDrag(_drag.angularDrag);
    }
    if (_moverBody) Discard(_moverBody->gameObject());
    _moverBody = nullptr;
    _joint = nullptr;
    _drag.released = true;
    // Every drag under way is released exactly once, whichever way it ends.
    DragEnded().Raise();
}

void DragRigidHandler::Freeze() {
    DragElement* element = _drag.element.Get();
    _drag = ActiveDrag{};
    DragParameters* parameters = Parameters();
    if (element && parameters) element->ActivateStopper(parameters->jointStopperParameters);
    // Dragging switched off meanwhile (the launch): the body now belongs to the flight, and
    // freezing it would leave the cargo stiff in the air.
    if (!_ragdoll || !_ragdoll->DragEnabled()) return;
    _ragdoll->DeactivateAll();
    // Before the launch nothing pulls the cargo down, so a body let go above its shelf would
    // hang there, and fall onto the shelf when the flight's gravity comes on: it is set down
    // where it was let go, as high over the rocket as it stood before it was first lifted.
    if (_standingClearance) {
        const float clearance = _ragdoll->Clearance();
        if (std::isfinite(clearance) && std::isfinite(*_standingClearance))
            _ragdoll->Lower(clearance - *_standingClearance);
    }
}

void DragRigidHandler::OnDisable() {
    if (!_drag.active) return;
    if (gameObject().IsDestroying()) {
        // Going with its shipment: only the mover, which lives outside it, must not stay.
        if (!_drag.released) Release();
        _drag = ActiveDrag{};
        return;
    }
    // Switched off mid-drag: the drag ends as a release would, stopper back and body frozen,
    // since its routine stops with the object and would not finish it later.
    FinishDrag();
}

void DragRigidHandler::FinishDrag() {
    if (!_drag.active) return;
    _drag.routine.Stop();
    if (!_drag.released) Release();
    Freeze();
}

}  // namespace game
