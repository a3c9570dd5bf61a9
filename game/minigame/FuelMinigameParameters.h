#pragma once
// The fuel minigame's section of the main configuration: how long the arrow rests after a
// tap, its speed over one swing, and the zones with their commands.
#include <memory>
#include <string>
#include <vector>

#include "game/common/Common.h"
#include "game/minigame/MinigameCommand.h"

namespace game {

// One zone: the share of the half-circle it covers at each end, its colour and what a hit does.
struct RangeElementParameters {
    float rangeValue = 0.2f;  // 0 to 1
    Color rangeColor = Color(1.f, 0.f, 0.f, 1.f);
    std::shared_ptr<MinigameCommandBase> command;

    template <class V>
    void Fields(V& v) {
        v("rangeValue", rangeValue);
        v("rangeColor", rangeColor);
        v("command", command);
    }
};

// The zones, widest first: a later zone wins a tap over an earlier one and is drawn over it,
// so the narrowest zone under the arrow counts and every zone stays visible as a band.
struct FuelMinigameBarParameters {
    std::vector<RangeElementParameters> barElements;

    // The first zone whose command is of the same kind as `commandBase`, or none.
    const RangeElementParameters* GetElement(const MinigameCommandBase& commandBase) const;

    template <class V>
    void Fields(V& v) {
        v("barElements", barElements);
    }
};

struct FuelMinigameParameters {
    float restartTime = 1.f;       // seconds the arrow rests after a tap
    AnimationCurve pendulumCurve;  // speed factor over one swing; its last key's time is the swing
    FuelMinigameBarParameters bar;

    // The length of one swing in timer seconds: the time of the curve's last key.
    float SwingLength() const { return pendulumCurve.Length() > 0 ? pendulumCurve.Keys().back().time : 0.f; }
    // What is wrong with these values for play, one line per fault naming the field
    // ("fuelMinigame.bar.barElements[1].command: ..."); empty when all is well.
    std::vector<std::string> Problems() const;

    template <class V>
    void Fields(V& v) {
        v("restartTime", restartTime);
        v("pendulumCurve", pendulumCurve);
        v("bar", bar);
    }
};

}  // namespace game
