#pragma once
// A level's fog, as its view describes it. The game view applies it when the level's view is
// shown; distances are in scene units from the camera.
#include "engine/render/Renderer.h"

namespace game {

struct FogParameters {
    bool enabled = false;
    engine::Color color = engine::Fog{}.color;
    float startDistance = engine::Fog{}.startDistance;
    float endDistance = engine::Fog{}.endDistance;

    // Switches the scene's linear fog on with these settings, or off when not enabled (the
    // scene's colour and distances are then left as they were).
    void Apply() const;

    template <class V>
    void Fields(V& v) {
        v("enabled", enabled);
        v("color", color);
        v("startDistance", startDistance);
        v("endDistance", endDistance);
    }
};

}  // namespace game
