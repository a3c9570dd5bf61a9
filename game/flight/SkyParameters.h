#pragma once
// A level's sky as its view describes it: which sky material to show, which of its colours
// follow the climb, and how the stars fade in. The level's view hands it to the sky handler
// when the level is prepared.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/belts/BeltParameters.h"

namespace game {

// One colour of the sky material, from the ground's colour to the colour at `distance` and
// above. The ground colour's alpha is kept all the way up.
struct SkyColorParameters {
    std::string name;  // the sky material's colour property, e.g. "_TopColor"
    Color startColor = Color::Black();
    Color endColor = Color::Black();
    float distance = 0.f;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("startColor", startColor);
        v("endColor", endColor);
        v("distance", distance);
    }
};

// The star field's colour: `startColor` throughout, its transparency from `startColor`'s alpha
// at and below `startDistance` to `endColor`'s alpha at and above `distance`.
struct StarsColorSettings {
    Color startColor = Color::Clear();
    Color endColor = Color::Clear();
    float startDistance = 0.f;
    float distance = 0.f;

    template <class V>
    void Fields(V& v) {
        v("startColor", startColor);
        v("endColor", endColor);
        v("startDistance", startDistance);
        v("distance", distance);
    }
};

struct SkyParameters {
    bool enabled = true;      // false: the level leaves the sky as the previous one left it
    NamedMaterial material;   // none: the scene's own sky material is driven
    std::vector<SkyColorParameters> colors;
    StarsColorSettings stars;

    template <class V>
    void Fields(V& v) {
        v("enabled", enabled);
        v("material", material);
        v("colors", colors);
        v("stars", stars);
    }
};

}  // namespace game
