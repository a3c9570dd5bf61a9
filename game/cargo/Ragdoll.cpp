#include "game/cargo/Ragdoll.h"

#include <algorithm>

#include "engine/physics/components/Physics.h"
#include "game/cargo/Drag.h"
#include "game/cargo/Layers.h"
#include "game/cargo/Shipment.h"
#include "game/common/ComponentStorage.h"

namespace game {

namespace {
// Reaches past any lift a finger gives a body over its shelf.
constexpr float kClearanceReach = 1.f;
}  // namespace

namespace {
// Wider than a joint ever gives under load; a pose opened further than this is torn.
constexpr float kTornJointGap = 0.01f;
}  // namespace

SoftJointLimit LimitSettings::Get() const {
    SoftJointLimit l;
    l.limit = limit;
    l.bounciness = bounciness;
    l.contactDistance = contactDistance;
    return l;
}

RagdollParameters::RagdollParameters() {
    // A new asset tunes every bone but the feet, which keep what their template gives them.
    for (BoneType t : {BoneType::Pelvis, BoneType::LeftHips, BoneType::LeftKnee, BoneType::RightHips,
                       BoneType::RightKnee, BoneType::LeftArm, BoneType::LeftElbow, BoneType::RightArm,
                       BoneType::RightElbow, BoneType::MiddleSpine, BoneType::Head}) {
        RagdollSettings s;
        s.type = t;
        ragdollData.push_back(s);
    }
}

// ---- BonePhysics ----

void BonePhysics::SetParameters(const RagdollSettings* parameters) {
    if (!parameters) return;
    if (Rigidbody* rb = _rigidbody.Get()) {
        rb->SetMass(parameters->mass);
        rb->SetDrag(parameters->drag);
        rb->SetAngularDrag(parameters->angularDrag);
        rb->SetUseGravity(parameters->useGravity);
    }
    if (Collider* c = _collider.Get())
        c->SetMaterial(parameters->physicsMaterial ? &*parameters->physicsMaterial : nullptr);
    if (CharacterJoint* j = attachedJoint.Get()) {
        // In one go: the hold takes the pose the bone has now.
        CharacterLimits limits = j->limits();
        limits.swing1 = parameters->swing1.Get();
        limits.swing2 = parameters->swing2.Get();
        limits.lowTwist = parameters->lowTwist.Get();
        limits.highTwist = parameters->highTwist.Get();
        limits.holdTorque = parameters->holdTorque;
        j->SetLimits(limits);
    }
}

void BonePhysics::SetKinematic() {
    if (Rigidbody* rb = _rigidbody.Get()) rb->SetIsKinematic(true);
}

namespace {
// The anchors of a bone's joint in the world: on the bone itself, and on the bone it hangs from.
bool JointAnchors(const BonePhysics& bone, Vector3& own, Vector3& parent) {
    // A joint not made yet has no connected anchor to measure from (it is placed when made).
    const CharacterJoint* joint = bone.attachedJoint.Get();
    const Rigidbody* connected = joint && joint->isInWorld() ? joint->connectedBody() : nullptr;
    if (!connected) return false;
    own = joint->transform().TransformPoint(joint->anchor());
    parent = connected->transform().TransformPoint(joint->connectedAnchor());
    return true;
}
}  // namespace

float BonePhysics::JointGap() const {
    Vector3 own, parent;
    return JointAnchors(*this, own, parent) ? glm::distance(own, parent) : 0.f;
}

void BonePhysics::CloseJoint() {
    Vector3 own, parent;
    if (!JointAnchors(*this, own, parent)) return;
    Transform& t = attachedJoint->transform();
    t.SetPosition(t.position() + (parent - own));
}

void BonePhysics::Reset() {
    mainHandler = GetInParent<RagdollHandler>(true);
    _rigidbody = Get<Rigidbody>();
    attachedJoint = Get<CharacterJoint>();
    _collider = Get<Collider>();
}

void BonePhysics::OnFirstFrame() {
    // The template's flags are the ones every restore writes back.
    if (Rigidbody* rb = _rigidbody.Get()) constraints = rb->constraints();
}

// ---- Bone ----

void Bone::Reset() { _physics = GetInChildren<BonePhysics>(true); }

void Bone::OnFirstFrame() { ComponentStorage::Add<Bone>(this); }

void Bone::OnDestroy() {
    // Only our own entry: another bone may have registered the object first.
    if (ComponentStorage::GetElement<Bone>(&gameObject()) == this) ComponentStorage::Remove<Bone>(this);
}

// ---- RagdollParametersProvider ----

RagdollParameters* RagdollParametersProvider::DefaultParameters() const { return _defaultParameters.Get(); }
RagdollParameters* RagdollParametersProvider::FlyParameters() const { return _flyParameters.Get(); }
DragParameters* RagdollParametersProvider::DragParams() const { return _dragParameters.Get(); }
ShakeParameters* RagdollParametersProvider::Shake() const { return _shakeParameters.Get(); }

// ---- RagdollHandler ----

template <class Fn>
void RagdollHandler::EachBody(Fn&& fn) {
    // A copy: a callback may destroy nothing, but a bone list edited in between must not bite.
    auto bones = _bones;
    for (const Ref<Bone>& bone : bones) {
        if (!bone) continue;
        BonePhysics* physics = bone->Physics();
        if (!physics) continue;
        if (Rigidbody* rb = physics->rigidbody()) fn(*physics, *rb);
    }
}

void RagdollHandler::ActivateAny(const std::vector<BoneType>& elements) {
    EachBody([&](BonePhysics& p, Rigidbody& rb) {
        bool active = std::find(elements.begin(), elements.end(), p.ragdollType) != elements.end();
        rb.SetIsKinematic(!active);
    });
}

void RagdollHandler::ActivateAnyRotate(const std::vector<BoneType>& elements) {
    EachBody([&](BonePhysics& p, Rigidbody& rb) {
        rb.SetIsKinematic(false);
        bool listed = std::find(elements.begin(), elements.end(), p.ragdollType) != elements.end();
        rb.SetConstraints(listed ? p.constraints : Freeze::Rotation);
    });
}

void RagdollHandler::ActivateAll() {
    EachBody([](BonePhysics& p, Rigidbody& rb) {
        rb.SetIsKinematic(false);
        rb.SetConstraints(p.constraints);
    });
}

void RagdollHandler::DeactivateAll() {
    EachBody([](BonePhysics& p, Rigidbody& rb) {
        rb.SetIsKinematic(true);
        rb.SetConstraints(p.constraints);
    });
    // Parents before children (each bone carries the bones below it), so a limb pulled off its
    // joint comes back onto a body already in place.
    std::vector<BonePhysics*> bones;
    for (const Ref<Bone>& bone : _bones)
        if (bone && bone->Physics()) bones.push_back(bone->Physics());
    auto depth = [](const BonePhysics* p) {
        int d = 0;
        for (const Transform* t = &p->transform(); t; t = t->parent()) ++d;
        return d;
    };
    std::stable_sort(bones.begin(), bones.end(),
                     [&](const BonePhysics* a, const BonePhysics* b) { return depth(a) < depth(b); });
    for (BonePhysics* p : bones)
        if (p->JointGap() > kTornJointGap) p->CloseJoint();
}

void RagdollHandler::SetParameters(const RagdollParameters* parameters) {
    if (!parameters) {
        Log::Warning("RagdollHandler on '" + gameObject().name + "': no ragdoll parameters to apply");
        return;
    }
    for (const Ref<Bone>& bone : _bones) {
        if (!bone || !bone->Physics()) continue;
        BonePhysics* physics = bone->Physics();
        // The first entry of a type wins; a type without an entry keeps its values.
        const RagdollSettings* found = nullptr;
        for (const RagdollSettings& s : parameters->ragdollData)
            if (s.type == physics->ragdollType) {
                found = &s;
                break;
            }
        physics->SetParameters(found);
    }
}

void RagdollHandler::SetDragParameters() {
    if (_parameters) SetParameters(_parameters->DefaultParameters());
}

void RagdollHandler::SetFlyParameters() {
    if (_parameters) SetParameters(_parameters->FlyParameters());
}

float RagdollHandler::Clearance() const {
    float nearest = Physics::kInfinity;
    for (const Ref<Bone>& bone : _bones) {
        const BonePhysics* physics = bone ? bone->Physics() : nullptr;
        const Rigidbody* rb = physics ? physics->rigidbody() : nullptr;
        if (!rb) continue;
        if (auto hit = Physics::Raycast(rb->transform().position(), Vec::Down(), kClearanceReach, 1u << kRocketLayer))
            nearest = std::min(nearest, hit->distance);
    }
    return nearest;
}

void RagdollHandler::Lower(float drop) {
    if (drop > 0.f) transform().SetPosition(transform().position() + Vec::Down() * drop);
}

void RagdollHandler::StarDrag() {
    _dragEnabled = true;
    for (const Ref<DragElement>& e : dragElements)
        if (e) e->gameObject().SetActive(true);
}

void RagdollHandler::StopDrag() {
    _dragEnabled = false;
    for (const Ref<DragElement>& e : dragElements)
        if (e) e->gameObject().SetActive(false);
}

void RagdollHandler::SetUpSpringFreeze() {
    DragParameters* drag = _parameters ? _parameters->DragParams() : nullptr;
    if (!drag) {
        Log::Error("RagdollHandler on '" + gameObject().name + "': no drag parameters, so no stopper springs");
        return;
    }
    for (const Ref<DragElement>& e : dragElements)
        if (e) e->SetUpSpring(drag->jointStopperParameters);
}

void RagdollHandler::Damp(float drag, float angularDrag) {
    EachBody([&](BonePhysics&, Rigidbody& rb) {
        rb.SetDrag(drag);
        rb.SetAngularDrag(angularDrag);
    });
}

void RagdollHandler::Shake(float multiplier) {
    ShakeParameters* shake = _parameters ? _parameters->Shake() : nullptr;
    if (!shake) return;
    // One direction for the whole body, drawn once: a jolt moves the body as one. Each bone given
    // its own signs, neighbours were flung apart at twice the shake's speed, a light hand against
    // the arm that holds it, and the joints gave.
    const Vector3 force = shake->Force() * multiplier;
    EachBody([&](BonePhysics&, Rigidbody& rb) {
        rb.SetIsKinematic(false);
        rb.AddForce(force, shake->forceMode);
    });
}

void RagdollHandler::Reset() {
    _bones.clear();
    for (Bone* b : gameObject().GetAllInChildren<Bone>(true)) {
        _bones.emplace_back(b);
        if (BonePhysics* p = b->Physics()) p->mainHandler = this;
    }
    dragElements.clear();
    for (DragElement* d : gameObject().GetAllInChildren<DragElement>(true)) dragElements.emplace_back(d);
}

bool RagdollHandler::Owns(const DragElement* element) const {
    if (!element) return false;
    return std::any_of(dragElements.begin(), dragElements.end(),
                       [&](const Ref<DragElement>& e) { return e.Get() == element; });
}

}  // namespace game
