#pragma once
// The launch site's scenery variants. One variant is selected at a time and kept in the
// preferences store as its index in the visual configuration's list; scene objects tagged with
// a variant show themselves only while it is the selected one.
#include <string>

#include "engine/scene/ParticleSystem.h"
#include "game/common/Common.h"
#include "game/skins/VisualData.h"

namespace game {

class VisualManager {
public:
    // The index of the selected variant in the configuration's list; -1 (also the default):
    // the configuration's variant for a fresh installation.
    static constexpr const char* Key = "SELECTED_VISUAL_VARIANT";

    // The stored variant. An index the list does not have (a shortened list after an update,
    // a damaged save) falls back to the start variant, as -1 does.
    static VisualData* SelectedVisual();
    // Stores the variant's index and tells VisualChanged. A look that is not in the list is
    // refused with an error, and nothing is stored or told.
    static void SetSelectedVisual(VisualData* visual);
    // The variant after the selected one, around the end; the one after the first when the
    // selection is not in the list. Nothing with an empty list.
    static void NextVisual();
    static Event<VisualData*>& VisualChanged();
};

// An object of one scenery variant: active exactly while its variant is selected. It must be
// active when the scene loads, so that it hears of every change.
class VisualVariant : public Behaviour {
public:
    VisualData* _visual = nullptr;  // the game scene's builder sets it

    VisualData* Visual() const { return _visual; }
    // An object without a variant never counts as shown.
    bool IsUsed() const { return _visual && VisualManager::SelectedVisual() == _visual; }
    void OnVisualChanged(VisualData* visual);

    void OnCreate() override;
    void OnFirstFrame() override { OnVisualChanged(VisualManager::SelectedVisual()); }

private:
    SubscriptionBag _subscriptions;  // leaves the event with the object
};

// A puff played when a look changes; the builder binds OnSkinChanged to the event it follows.
class SkinSwitcher : public Behaviour {
public:
    Ref<ParticleSystem> _effect;  // optional

    void OnSkinChanged() {
        if (_effect) _effect->Play();
    }
};

}  // namespace game
