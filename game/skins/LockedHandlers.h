#pragma once
// Which unlockable item of a kind is selected and how one is claimed. One handler serves each
// kind of store item (the character's, the rocket's) and one the launch-site themes. The
// selected item's id is saved under "SelectedPlayerID_<Kind>" ("SelectedPlayerID_Theme" for the
// themes); `_selected` is only the index of the item on show, refreshed from the saved selection.
#include <string>
#include <vector>

#include "game/common/Common.h"
#include "game/skins/StoreItems.h"

namespace game {

class LockedHandlerBase : public Behaviour {
public:
    // Raised whenever any handler's item on show or selection changes.
    static Event<LockedElement>& UpdateVisual();

    LockedElement _lockedState = LockedElement::Player;  // the kind this handler serves
    int _selected = -1;                                  // index into Elements() of the item on show

    virtual std::vector<const UnlockableItemData*> Elements() const = 0;
    // Applies the saved selection to what the game shows.
    virtual void SetCurrent() = 0;

    virtual std::string Key() const { return std::string("SelectedPlayerID_") + ToString(_lockedState); }
    // The saved selection; while none is saved, the first element that is not locked.
    std::string SelectedIDEGet() const;
    void SelectedIDESet(const std::string& value);
    const UnlockableItemData* GetSelectedContainer() const;
    // The item on show; none while `_selected` points at no element.
    const UnlockableItemData* GetVisualContainerE() const;

    void SetStartValueE();
    void SetSelectedAsID(const std::string& id);
    // An index that points at no element changes nothing.
    void ShowAtNumber(int number);
    void SetCurrentAsID(const std::string& id);
    // Saves the item on show as the selection, unlocked; nothing without one.
    void SetVisualAsSelectedE();
    // Claims the item on show: pays for it when it costs coins, then selects it and runs
    // `endaction`. An owned item is just selected. Too few coins, no item on show, or an item
    // only progress can open, change nothing.
    void ShowAtLockedE(Callback endaction);

protected:
    // A locked item was claimed (and paid for); it is already selected and unlocked.
    virtual void OnClaimed(const UnlockableItemData& /*item*/) {}
    int IndexOf(const std::string& id) const;
};

// The store's handler of one kind of look. Each item names the skin record of its look; the
// record's selection is what the game shows, so selecting an item selects its skin, and
// claiming one unlocks the skin too, which takes it out of the rewards for wins.
class SkinItemsHandler : public LockedHandlerBase {
public:
    std::vector<const StoreSkinItemData*> _items;  // the game scene's builder sets them, in display order

    std::vector<const UnlockableItemData*> Elements() const override;
    void SetCurrent() override;
    // Makes the item selection the one of the look the game shows, when an owned item sells
    // it: a look won by progress is selected on the skin records alone.
    void FollowSkinSelection();

    // The handler serving a kind of store item, or none when the scene has none.
    static SkinItemsHandler* Of(LockedElement kind);

protected:
    void OnClaimed(const UnlockableItemData& item) override;
};

class PlayerStoreHandler : public SkinItemsHandler {
public:
    static PlayerStoreHandler* Instance;
    PlayerStoreHandler() { _lockedState = LockedElement::Player; }
    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

class RocketStoreHandler : public SkinItemsHandler {
public:
    static RocketStoreHandler* Instance;
    RocketStoreHandler() { _lockedState = LockedElement::Rocket; }
    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

class VisualObserverBase;

// The launch-site themes. Which one is shown follows the theme progress of StoreBaseHandler.
class VisualHandler : public LockedHandlerBase {
public:
    static VisualHandler* Instance;
    static std::vector<Ref<VisualObserverBase>>& Observers();
    static void AddObserver(VisualObserverBase* observer);
    static void RemoveObserver(VisualObserverBase* observer);

    std::vector<const StoreVisualData*> _themes;  // the game scene's builder sets them, in cycle order
    const StoreVisualData* _currentThemeChached = nullptr;
    Event<> Updated;

    std::vector<const UnlockableItemData*> Elements() const override;
    // A key of its own: the themes' kind name is a store panel's too ("Player"), and under that
    // panel's key a theme would replace the player's store selection and the other way round.
    std::string Key() const override { return "SelectedPlayerID_Theme"; }
    // The selected element when it is a theme, else none; remembered in _currentThemeChached.
    const StoreVisualData* CurrentTheme();
    void SetCurrent() override;
    void OnVisualChanged(const StoreVisualData* data);

    // Selects the theme the progress shows (GetCurrentContainerInJobOpener), telling the
    // observers, when it is one of this handler's; nothing without a handler. Called when the
    // scene starts and after each step of progress.
    static void ShowThemeInProgress();

    // Hands its themes to the theme progress.
    void OnCreate() override;
    void OnFirstFrame() override { ShowThemeInProgress(); }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

// Something in the scene that follows the theme shown.
class VisualObserverBase : public Behaviour {
public:
    virtual void OnVisualChanged(const StoreVisualData* data) = 0;

    void OnCreate() override {
        VisualHandler::AddObserver(this);
        OnAwake();
    }
    void OnFirstFrame() override { OnStart(); }
    void OnDestroy() override {
        VisualHandler::RemoveObserver(this);
        OnDestroyed();
    }

protected:
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnDestroyed() {}
};

// Theme progress: every won level is a step towards the next theme. The themes open one after
// another; once every one has had its steps, all are locked again with no steps, so the cycle
// starts over from the first (with the last one shown meanwhile).
class StoreBaseHandler {
public:
    static std::vector<const UnlockableItemData*>& InJobContainers();  // nothing fills it
    static std::vector<const UnlockableItemData*>& InJobContainersVisuals();
    // Adds a theme that is not listed yet: every load of the game scene hands its themes over
    // again, and a theme listed twice would be stepped through twice.
    static void AddContainerVisual(const UnlockableItemData* item);

    static const UnlockableItemData* GetContainerInJob();
    // The theme being worked towards, starting the cycle over when every theme is done.
    static const UnlockableItemData* GetContainerInJobOpener();
    // The theme to show: the one before the theme being worked towards, around the ends.
    static const UnlockableItemData* GetCurrentContainerInJobOpener();
    static void CheckProgress(Callback endAction);
    static void CheckProgressVisual(Callback endAction);
};

}  // namespace game
