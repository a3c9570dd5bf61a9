#pragma once
// The two ways a belt point holds a bone: pinning it, or tying it to the point with a spring.
#include "game/belts/BeltParameters.h"

namespace game {

// Makes the bone kinematic where it is: it rides along with its parents until a ragdoll
// operation (a shake, for one) makes it simulated again. Letting go changes nothing.
class FixationBeltPointBehavior : public BeltPointBehaviorBase {
public:
    void AttachTo(BeltPoint& source, Bone& target, const Vector3& position) override;
    void Detach(BeltPoint& source) override;
    template <class V>
    void Fields(V&) {}
};

struct SpringParameters {
    float spring = 1000.f;
    float damper = 0.1f;
    float maxDistance = 0.1f;
    float minDistance = 0.f;
    float tolerance = 0.025f;
    template <class V>
    void Fields(V& v) {
        v("spring", spring);
        v("damper", damper);
        v("maxDistance", maxDistance);
        v("minDistance", minDistance);
        v("tolerance", tolerance);
    }
};

// Ties the bone, at the spot the ray hit, to the point's origin with a spring joint on the
// point's object, slack at first up to the distance the spot was caught at; the point then draws
// it in to the parameters' distance at BeltPoint::kDrawInSpeed. The behaviour is shared by every point of the level, so each point keeps its
// own joint and letting go removes that point's joint only.
class SpringBeltPointBehavior : public BeltPointBehaviorBase {
public:
    SpringParameters _parameters;
    void AttachTo(BeltPoint& source, Bone& target, const Vector3& position) override;
    void Detach(BeltPoint& source) override;
    float HoldDistance() const override { return _parameters.maxDistance; }
    template <class V>
    void Fields(V& v) {
        v("_parameters", _parameters);
    }
};

}  // namespace game
