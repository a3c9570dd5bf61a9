#pragma once
// The launch site wears the theme on show: each theme stands for a scenery variant, and the
// variant is selected (and kept, as the variants are) whenever the theme handler shows a theme.
#include "game/skins/LockedHandlers.h"

namespace game {

class ThemeScenery : public VisualObserverBase {
public:
    // A theme without a variant leaves the scenery as it is; one naming a variant the visual
    // configuration does not list is refused by VisualManager, with its error.
    void OnVisualChanged(const StoreVisualData* data) override;
};

}  // namespace game
