/*
 * Turns the span between two connectors into a chain of jointed point objects. StartGeneration
 * faces the buckles to each other, fits the spacing to the distance, then creates the points and
 * links each to the one before. Two records result: _points holds where they were laid, while
 * Bones refers to the live objects, whose present positions UpdatePoints reads. Clear has to come
 * before a belt is laid again, since Bones is only appended to.
 */
#include "game/belts/BeltGenerator.h"

#include <cmath>

#include "game/belts/BeltConnector.h"
#include "game/belts/BeltPoint.h"
#include "game/belts/Belts.h"

namespace game {

void BeltGenerator::OnCreate() { _belt = Get<Belt>(); }

// Looks the belt up on demand, so laying does not depend on OnCreate having run.
Belt* BeltGenerator::OwnBelt() {
    if (!_belt) _belt = Get<Belt>();
    return _belt.Get();
}

void BeltGenerator::StartGeneration(BeltConnector& start, BeltConnector& end, float zOffset,
                                    const AnimationCurve& curve, float curveDistance) {
    isFilled = true;
    RotateConnectors(start, end);
    const float distance = glm::distance(start.transform().position(), end.transform().position());
    // Rounds down to whole gaps, then stretches the spacing to fill the distance: 0.95 at a
    // spacing of 0.1 gives 9 points and a stored spacing of about 0.106. The next generation
    // starts from that stored value. A spacing of zero or a distance shorter than one gap gives no
    // points.
    const int count = _accuracy > 0.f ? static_cast<int>(std::floor(distance / _accuracy)) : 0;
    bonesCount = count;
    if (count > 0) _accuracy = distance / static_cast<float>(count);
    // Half the curve distance is the depth at which the belt is first laid.
    GenerateBones(start, end, zOffset, curve, curveDistance * 0.5f, distance);
}

void BeltGenerator::RotateConnectors(BeltConnector& start, BeltConnector& end) {
    // Each buckle turns about the vertical only, so it stays flat on the hull.
    auto face = [](Transform* rotator, Transform* other) {
        if (!rotator || !other) return;
        rotator->LookAt(other->position());
        rotator->SetLocalEulerAngles(Vector3(0.f, rotator->localEulerAngles().y, 0.f));
    };
    face(start.rotator.Get(), end.rotator.Get());
    face(end.rotator.Get(), start.rotator.Get());
}

void BeltGenerator::GenerateBones(BeltConnector& start, BeltConnector& end, float zOffset,
                                  const AnimationCurve& curve, float full, float distance) {
    // The old laid positions go even if nothing new can be laid.
    _points.clear();
    if (bonesCount <= 0) return;
    Belt* belt = OwnBelt();
    if (!belt) {
        Log::Error("BeltGenerator on '" + gameObject().name + "': no Belt on its object, no points laid");
        return;
    }
    const Vector3 s = start.transform().position();
    const Vector3 e = end.transform().position();
    BeltPoint* previous = nullptr;
    for (int j = 0; j < bonesCount; ++j) {
        GameObject* copy = Instantiate(_pointTemplate, &start.transform());
        BeltPoint* point = copy ? copy->Get<BeltPoint>() : nullptr;
        if (!point) {
            Log::Error("BeltGenerator on '" + gameObject().name + "': the point template \"" + _pointTemplate +
                       "\" does not make a BeltPoint; the belt stops after " + std::to_string(j) + " points");
            if (copy) Destroy(copy);
            break;
        }
        // Init makes the point's collider a trigger, so it does not push the cargo while being
        // placed.
        point->Init(*belt);
        Bones.emplace_back(point);
        Vector3 position;
        // The end points sit exactly on the connectors, without offset or curve. A single point
        // takes this first branch and sits on the start.
        if (j == 0) {
            position = s;
        } else if (j == bonesCount - 1) {
            position = e;
        } else {
            // Spacing × index over distance is the share of the way: with 9 points, j = 3 gives
            // one third. The depth there is the start's plus zOffset, less the curve's value times
            // full.
            const float f = _accuracy * static_cast<float>(j) / distance;
            const float c = curve.Evaluate(static_cast<float>(j) / static_cast<float>(bonesCount));
            position = Vector3(s.x + (e.x - s.x) * f, s.y + (e.y - s.y) * f, s.z + zOffset - c * full);
        }
        copy->transform().SetPosition(position);
        _points.push_back(position);
        // Both points are in place before they are joined, and n points get n - 1 joints.
        if (previous) CreateJoint(*previous, *point);
        previous = point;
    }
}

// Uses a joint or body the template already carries and adds one only if it is missing. Both
// anchors are set to the points' own origins, with automatic anchoring switched off so it does not
// choose the second one.
void BeltGenerator::CreateJoint(BeltPoint& oldBone, BeltPoint& bone) {
    GameObject& from = oldBone.gameObject();
    FixedJoint* joint = from.Get<FixedJoint>();
    if (!joint) joint = &from.Add<FixedJoint>();
    Rigidbody* body = bone.gameObject().Get<Rigidbody>();
    if (!body) body = &bone.gameObject().Add<Rigidbody>();
    joint->SetConnectedBody(body);
    joint->SetAnchor(Vector3(0.f));
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor(Vector3(0.f));
}

std::vector<Vector3> BeltGenerator::UpdatePoints() const {
    std::vector<Vector3> out;
    UpdatePoints(out);
    return out;
}

void BeltGenerator::UpdatePoints(std::vector<Vector3>& out) const {
    // Clearing keeps the capacity, so a caller that reuses its buffer each frame does not allocate
    // again for the same belt.
    out.clear();
    out.reserve(Bones.size());
    for (auto& b : Bones)
        if (BeltPoint* point = b.Get()) out.push_back(point->transform().position());
}

void BeltGenerator::Clear() {
    for (auto& b : Bones)
        if (BeltPoint* point = b.Get()) Destroy(point->gameObject());
    // Emptied so that the next generation does not append to dead references.
    Bones.clear();
    isFilled = false;
}

}  // namespace game
