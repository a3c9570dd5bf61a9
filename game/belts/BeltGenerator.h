#pragma once
// Lays a belt's points along a shallow curve between its two connectors and joins each point
// to the next.
#include <string>
#include <vector>

#include "game/common/Common.h"

namespace game {

class Belt;
class BeltConnector;
class BeltPoint;

class BeltGenerator : public Behaviour {
public:
    bool isFilled = true;
    std::string _pointTemplate;  // a template whose root carries a BeltPoint (the rocket template's builder sets it)
    float _accuracy = 0.1f;      // the wanted spacing; each generation stores the spacing used
    int bonesCount = 40;         // each generation stores the count it made
    std::vector<Ref<BeltPoint>> Bones;

    const std::vector<Vector3>& Points() const { return _points; }  // where the points were laid

    void OnCreate() override;
    // Meant for a belt without points: Bones is appended to, not replaced.
    void StartGeneration(BeltConnector& start, BeltConnector& end, float zOffset, const AnimationCurve& curve,
                         float curveDistance);
    // The points' world positions now, in order (points already destroyed are left out).
    std::vector<Vector3> UpdatePoints() const;
    void UpdatePoints(std::vector<Vector3>& out) const;  // into a buffer the caller keeps
    // Destroys the points; Points keeps the laid positions.
    void Clear();

private:
    static void RotateConnectors(BeltConnector& start, BeltConnector& end);
    void GenerateBones(BeltConnector& start, BeltConnector& end, float zOffset, const AnimationCurve& curve,
                       float full, float distance);
    static void CreateJoint(BeltPoint& oldBone, BeltPoint& bone);
    Belt* OwnBelt();

    std::vector<Vector3> _points;
    Ref<Belt> _belt;
};

}  // namespace game
