#pragma once
// The launch site's sceneries: a green meadow, a desert mesa, a snowy pad and a tropical island.
// Each is a level visual variant (the assets Scenery/<Name>, listed by the visual configuration)
// built under the launch site, shown only while it is the selected variant, and painted from its
// palette (Scenery/<Name>Palette): every part of a scenery has one of the part looks under
// Scenery/Parts, and the palette gives each look its material. Which scenery is selected follows
// the theme progress: one theme per scenery (Scenery/Themes/<Name>), stepped by won levels.
#include "engine/core/Scene.h"

namespace content {

// The sceneries under `site` (the launch site, which drops away under the climb and takes them
// with it), and the theme handler with the observer that selects the shown theme's scenery.
void BuildLaunchSiteSceneries(engine::Scene& scene, engine::GameObject& site);

}  // namespace content
