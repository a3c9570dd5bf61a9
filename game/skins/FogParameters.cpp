/*
 * Pushes the stored values into whichever render settings are current at the call, so later edits
 * need another Apply.
 */
#include "game/skins/FogParameters.h"

#include "engine/scene/RenderSettings.h"

namespace game {

void FogParameters::Apply() const {
    engine::RenderSettings& scene = engine::RenderSettings::Current();
    scene.fog = enabled;
    if (!enabled) return;
    scene.fogColor = color;
    scene.fogStartDistance = startDistance;
    scene.fogEndDistance = endDistance;
}

}  // namespace game
