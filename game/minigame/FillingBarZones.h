#pragma once
// Evenly spaced divider lines along a straight bar, between its two end boards.
#include <vector>

#include "engine/ui/RectTransform.h"
#include "game/common/Common.h"

namespace game {

class FillingBarZones : public Behaviour {
public:
    Ref<RectTransform> LeftBoard, RightBoard;
    Ref<RectTransform> _lineTemplate;  // a divider line, kept inactive; copies are activated
    std::vector<Ref<RectTransform>> inGame;

    // Replaces the lines with `count` of them; returns the spacing as a fraction of the bar.
    float SetLines(int count);
};

}  // namespace game
