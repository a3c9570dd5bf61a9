#include "game/belts/BeltPointBehaviors.h"

#include <algorithm>

#include "game/belts/BeltPoint.h"
#include "game/cargo/Ragdoll.h"

namespace game {

void FixationBeltPointBehavior::AttachTo(BeltPoint&, Bone& target, const Vector3&) {
    if (BonePhysics* physics = target.Physics()) physics->SetKinematic();
}

void FixationBeltPointBehavior::Detach(BeltPoint&) {}

void SpringBeltPointBehavior::AttachTo(BeltPoint& source, Bone& target, const Vector3& position) {
    BonePhysics* physics = target.Physics();
    Rigidbody* body = physics ? physics->rigidbody() : nullptr;
    if (!body) return;
    // A point that is asked to hold again first lets go of what it held, so it never carries
    // two springs.
    Detach(source);
    auto& joint = source.gameObject().Add<SpringJoint>();
    joint.SetAnchor(Vector3(0.f));
    joint.SetConnectedBody(body);
    joint.SetAutoConfigureConnectedAnchor(false);
    // The connected anchor lives in the bone body's own space: the spot the ray hit, so the
    // spring holds the bone there rather than by its centre.
    joint.SetConnectedAnchor(body->transform().InverseTransformPoint(position));
    // The bead stays solid to the bone it holds: a joint lets its two bodies pass through each
    // other, and this spring, measuring only the distance, would then let the bone go through the
    // belt and hold it as happily on the far side.
    joint.SetEnableCollision(true);
    joint.SetSpring(_parameters.spring);
    joint.SetDamper(_parameters.damper);
    // Slack first to where the spot was caught; the point then draws it in (BeltPoint): a limb
    // caught at the far edge of the reach and pulled straight in to the bead's surface was yanked
    // at metres a second and flung through the gap between two beads.
    const float caughtAt = glm::distance(source.transform().position(), position);
    joint.SetMaxDistance(std::max(_parameters.maxDistance, caughtAt));
    joint.SetMinDistance(_parameters.minDistance);
    joint.SetTolerance(_parameters.tolerance);
    source._springJoint = &joint;
}

void SpringBeltPointBehavior::Detach(BeltPoint& source) {
    // Out of the world at once, not at the end of the frame: a point that lets go and takes
    // hold again within one call must not pull with two springs meanwhile.
    if (SpringJoint* joint = source._springJoint.Get()) {
        joint->SetEnabled(false);
        Destroy(joint);
    }
    source._springJoint = nullptr;
}

}  // namespace game
