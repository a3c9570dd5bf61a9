#include "game/skins/ThemeScenery.h"

#include "game/skins/LevelVisuals.h"

namespace game {

void ThemeScenery::OnVisualChanged(const StoreVisualData* data) {
    if (!data || !data->data) return;
    VisualData* variant = data->data.Get();
    // Told again at every win, mostly of the theme already shown: the variants are switched
    // only when it changes.
    if (VisualManager::SelectedVisual() == variant) return;
    VisualManager::SetSelectedVisual(variant);
}

}  // namespace game
