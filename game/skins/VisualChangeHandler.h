#pragma once
// Keeps one selection out of a list of looks: every look the handler manages, the ones not
// locked, the selected one, and its id in the preferences store. T needs an `ID` (string) and
// `IsLocked()`; the game uses it with UnlockSkinData only. Records are held by pointer and
// compared by identity: they live in a configuration asset, which lasts for the run.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/Prefs.h"
#include "game/common/Common.h"

namespace game {

template <class T>
class VisualChangeHandlerBase : public Behaviour {
public:
    static constexpr const char* Key = "Selected_Visual_ID";

    const std::vector<const T*>& Visuals() const { return _visuals; }
    const std::vector<const T*>& AvailableVisuals() const { return _availableVisuals; }
    const T* Selected() const { return _selected; }
    // Told of every selection made with callbacks, before anything else hears of it.
    std::function<void(const T*)> SelectedChanged;

    // The stored selection; while none is stored, the first look that is not locked (none
    // when every look is locked).
    virtual std::string SelectedID() const { return Prefs::GetString(Key, FirstUnlockedID()); }
    virtual void SetSelectedID(const std::string& id) { Prefs::SetString(Key, id); }

    // A locked look, and none at all, change nothing.
    void SetSelected(const T* visual) {
        if (!visual || visual->IsLocked()) return;
        SetVisualInternal(visual->ID, true);
    }

    // Unlocks for good and selects it, with callbacks.
    void Unlock(const T* skin, Callback onComplete) {
        if (!skin) return;
        skin->SetIsLocked(false);
        SetVisualInternal(skin->ID, true);
        if (onComplete) onComplete();
    }

    // `data` is the new selection; the skin handlers pass it on to their observers.
    virtual void OnVisualChanged(const T* /*data*/) {
        if (SelectedChanged) SelectedChanged(_selected);
    }

    virtual void UpdateAvailableVisuals() {
        std::vector<const T*> available;
        for (const T* v : _visuals)
            if (!v->IsLocked()) available.push_back(v);
        _availableVisuals = std::move(available);
    }

protected:
    void SetVisuals(std::vector<const T*> visuals) {
        _visuals = std::move(visuals);
        _visualsBuilt = true;
    }

    // Every change of the selection goes through here, so the available list always follows
    // the locks. An id naming no look is still stored; it just selects nothing.
    void SetVisualInternal(const std::string& id, bool useCallbacks) {
        if (!_visualsBuilt) return;
        SetSelectedID(id);
        _selected = nullptr;
        for (const T* v : _visuals)
            if (v->ID == id) {
                _selected = v;
                break;
            }
        UpdateAvailableVisuals();
        if (useCallbacks) OnVisualChanged(_selected);
    }

    std::string FirstUnlockedID() const {
        for (const T* v : _visuals)
            if (!v->IsLocked()) return v->ID;
        return {};
    }

private:
    std::vector<const T*> _visuals;
    std::vector<const T*> _availableVisuals;
    const T* _selected = nullptr;
    bool _visualsBuilt = false;
};

}  // namespace game
