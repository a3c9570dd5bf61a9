#pragma once
// One zone of the fuel minigame on screen: two arcs, one at each end of the half-circle,
// filled to the zone's share and tinted in its colour.
#include "engine/ui/Image.h"
#include "game/minigame/FuelMinigameParameters.h"

namespace game {

class RangeElement : public Behaviour {
public:
    Ref<Image> _leftImage, _rightImage;  // optional
    RangeElementParameters parameters;

    void Init(const RangeElementParameters& zone);
    // Whether the arrow at `angle` degrees (0 at the right end, 180 at the left) is in the
    // zone: within its share of the swing from either end, both bounds excluded.
    bool Contains(float angle) const {
        return angle < parameters.rangeValue * 180.f || angle > (1.f - parameters.rangeValue) * 180.f;
    }
};

}  // namespace game
