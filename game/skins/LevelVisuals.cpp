/*
 * Keeps the chosen look as an index into the configured variants and tells listeners when it
 * changes. The index is stored before the event is raised, so a handler that asks for the
 * selection gets the new one. Since only the position is saved, reordering the configured list
 * changes what an existing save selects.
 */
#include "game/skins/LevelVisuals.h"

#include <algorithm>

#include "engine/store/Prefs.h"
#include "game/game_flow/Configs.h"

namespace game {

namespace {

const std::vector<AssetRef<VisualData>>& Variants() { return ConfigHandler::Visual()->AllVisualVatiantsInGame(); }

// Compares addresses, not contents; a look listed twice yields its first position.
int IndexOf(const VisualData* visual) {
    const auto& all = Variants();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].Get() == visual) return static_cast<int>(i);
    return -1;
}

// An asset is named by its file, as the data refers to it.
std::string NameOf(const VisualData* visual) {
    if (!visual) return "null";
    const std::string& path = visual->Path();
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

VisualData* VisualManager::SelectedVisual() {
    const auto& all = Variants();
    const int index = Prefs::GetInt(Key, -1);
    // Nothing saved (-1) and an index beyond a shortened list both fall back to the starting look.
    if (index >= 0 && index < static_cast<int>(all.size())) return all[index].Get();
    return ConfigHandler::Visual()->SelectedFromStart();
}

void VisualManager::SetSelectedVisual(VisualData* visual) {
    const int index = IndexOf(visual);
    if (index < 0) {
        Log::Error("Виузал " + NameOf(visual) + " не задан в конфигах как используемый в игре!");
        return;
    }
    Prefs::SetInt(Key, index);
    VisualChanged().Raise(visual);
}

void VisualManager::NextVisual() {
    const auto& all = Variants();
    if (all.empty()) return;
    // A selection outside the list counts as position 0. With three variants, index 2 wraps to (2
    // + 1) % 3 = 0.
    const int current = std::max(IndexOf(SelectedVisual()), 0);
    SetSelectedVisual(all[(current + 1) % all.size()].Get());
}

Event<VisualData*>& VisualManager::VisualChanged() {
    static PerEngine<Event<VisualData*>> changed;
    return changed.Get();
}

void VisualVariant::OnCreate() {
    // Subscribed at creation, not on enabling: the handler can switch its own object off and must
    // still hear the change that switches it on.
    _subscriptions += VisualManager::VisualChanged().Subscribe([this](VisualData* visual) { OnVisualChanged(visual); });
}

void VisualVariant::OnVisualChanged(VisualData* /*visual*/) { gameObject().SetActive(IsUsed()); }

}  // namespace game
