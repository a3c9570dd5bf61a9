#pragma once
// The view of a level (its description's `view`): the sky's colours over the climb and the
// fog. The level assets set them.
#include "game/flight/SkyParameters.h"
#include "game/skins/FogParameters.h"

namespace game {

class GameViewParameters {
public:
    SkyParameters _sky;  // the level asset sets them
    FogParameters _fog;

    const SkyParameters& Sky() const { return _sky; }
    const FogParameters& Fog() const { return _fog; }

    template <class V>
    void Fields(V& v) {
        v("Sky", _sky);
        v("Fog", _fog);
    }
};

}  // namespace game
