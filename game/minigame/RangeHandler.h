#pragma once
// The zones of the fuel minigame: built from the configuration at every activation, and the
// hit test that runs the command of the zone under the arrow.
#include <string>
#include <vector>

#include "game/minigame/RangeElement.h"

namespace game {

class RangeHandler : public Behaviour {
public:
    Ref<Transform> _root;          // the zones' parent
    std::string _rangeTemplate;    // the template of one zone (a RangeElement on its root)
    std::vector<Ref<RangeElement>> ranges;  // on screen, in configuration order
    Ref<Transform> _rotateNode;    // the swinging arrow

    // Destroys the zones and makes one per configured element, in order.
    void Rebuild();
    void Clear();
    // Runs the command of the zone under the arrow, if there is one.
    void HandleZone();

    // The arrow's angle as the zones read it: its local turn about the view axis, 0 to 360.
    float ArrowAngle() const;
    // The zone a tap at `angle` scores: the last one that contains it (the narrowest, with the
    // zones listed widest first), or none.
    RangeElement* ZoneAt(float angle) const;
};

}  // namespace game
