/*
 * Keeps a saved selection and an item on show for each kind of item, and turns a claim into
 * payment, unlocking and applying the choice. Browsing moves only the index on show. Claiming
 * saves the id, clears the lock, raises the shared event and calls SetCurrent, which reaches the
 * skin handlers for store items and the observers for themes. Theme progress runs on a shared list
 * that the theme handler fills in OnCreate; after each step ShowThemeInProgress must run for the
 * scene to follow.
 */
#include "game/skins/LockedHandlers.h"

#include "engine/store/Prefs.h"
#include "game/game_flow/Progress.h"
#include "game/services/VantrelIntegration.h"
#include "game/skins/SkinHandlers.h"

namespace game {

PlayerStoreHandler* PlayerStoreHandler::Instance = nullptr;
RocketStoreHandler* RocketStoreHandler::Instance = nullptr;
VisualHandler* VisualHandler::Instance = nullptr;

// ---------------------------------------------------------------- the base

Event<LockedElement>& LockedHandlerBase::UpdateVisual() {
    // One event serves every handler; its argument is the raising handler's kind, by which a
    // listener tells whether the change concerns it.
    static PerEngine<Event<LockedElement>> updateVisual;
    return updateVisual.Get();
}

std::string LockedHandlerBase::SelectedIDEGet() const {
    std::string first;
    for (const UnlockableItemData* e : Elements())
        if (e && !e->IsLocked()) {
            first = e->id;
            break;
        }
    // The default is not written back, so until something is saved the selection can move as items
    // are unlocked. A saved id is returned unchecked; IndexOf turns an unknown one into -1.
    return Prefs::GetString(Key(), first);
}

void LockedHandlerBase::SelectedIDESet(const std::string& value) { Prefs::SetString(Key(), value); }

int LockedHandlerBase::IndexOf(const std::string& id) const {
    auto elements = Elements();
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i] && elements[i]->id == id) return static_cast<int>(i);
    return -1;
}

const UnlockableItemData* LockedHandlerBase::GetSelectedContainer() const {
    int i = IndexOf(SelectedIDEGet());
    // Elements() builds a new vector on each call; the returned pointer outlives it because it
    // names the item record, not a slot of the vector.
    return i < 0 ? nullptr : Elements()[static_cast<size_t>(i)];
}

const UnlockableItemData* LockedHandlerBase::GetVisualContainerE() const {
    auto elements = Elements();
    if (_selected < 0 || _selected >= static_cast<int>(elements.size())) return nullptr;
    return elements[static_cast<size_t>(_selected)];
}

void LockedHandlerBase::SetStartValueE() {
    _selected = IndexOf(SelectedIDEGet());
    UpdateVisual().Raise(_lockedState);
}

// Changes only what is on show, not the saved id. An unknown id gives -1 and so no item on show,
// whereas ShowAtNumber keeps the old one.
void LockedHandlerBase::SetSelectedAsID(const std::string& id) {
    _selected = IndexOf(id);
    UpdateVisual().Raise(_lockedState);
}

void LockedHandlerBase::ShowAtNumber(int number) {
    if (number < 0 || number >= static_cast<int>(Elements().size())) {
        Log::Warning("no item " + std::to_string(number) + " to show of " + ToString(_lockedState));
        return;
    }
    _selected = number;
    UpdateVisual().Raise(_lockedState);
}

// Saves first, so that listeners of the event already read the new selection. The item's lock is
// left alone, unlike in SetVisualAsSelectedE.
void LockedHandlerBase::SetCurrentAsID(const std::string& id) {
    SelectedIDESet(id);
    _selected = IndexOf(SelectedIDEGet());
    UpdateVisual().Raise(_lockedState);
    SetCurrent();
}

void LockedHandlerBase::SetVisualAsSelectedE() {
    const UnlockableItemData* item = GetVisualContainerE();
    if (!item) return;
    SelectedIDESet(item->id);
    item->SetIsLocked(false);
    UpdateVisual().Raise(_lockedState);
    SetCurrent();
}

void LockedHandlerBase::ShowAtLockedE(Callback endaction) {
    const UnlockableItemData* item = GetVisualContainerE();
    if (!item) return;
    if (!item->IsLocked()) {
        SetVisualAsSelectedE();
        return;
    }
    switch (item->lockType) {
        case LockType::ADS:  // paid in coins like Crystals: no advertisement is shown
        case LockType::Crystals:
            // Checked before any change, so a refusal leaves coins, lock and selection as they
            // were. At a price of 100, exactly 100 coins are enough and leave 0; with 99 endaction
            // is not run either.
            if (Economy::CoinsCount() < item->priceValue) return;
            Economy::SetCoinsCount(Economy::CoinsCount() - item->priceValue);
            break;
        case LockType::None:
        case LockType::LevelProgressCountNotStore:
            break;
        case LockType::LevelProgressCount:
            // Only progress opens it. Refused here rather than thrown: this runs inside a button's
            // handler, and the store must stay usable.
            Log::Error("item \"" + item->id + "\" of " + ToString(_lockedState) + " opens by progress only; not claimed");
            return;
    }
    // Selecting comes before the report and endaction, so both find the item owned.
    SetVisualAsSelectedE();
    OnClaimed(*item);
    if (endaction) endaction();
}

// ---------------------------------------------------------------- store items of a look

std::vector<const UnlockableItemData*> SkinItemsHandler::Elements() const {
    return std::vector<const UnlockableItemData*>(_items.begin(), _items.end());
}

SkinItemsHandler* SkinItemsHandler::Of(LockedElement kind) {
    if (kind == LockedElement::Rocket) return RocketStoreHandler::Instance;
    return PlayerStoreHandler::Instance;
}

void SkinItemsHandler::SetCurrent() {
    const auto* item = dynamic_cast<const StoreSkinItemData*>(GetSelectedContainer());
    if (!item) return;
    const UnlockSkinData* skin = item->Skin();
    if (!skin) {
        Log::Warning("store item \"" + item->id + "\" sells the skin \"" + item->skin + "\", which the unlock configuration lacks");
        return;
    }
    SkinHandler* handler = HandlerOf(skin->SkinType);
    if (!handler) {
        // Owned all the same; the handler of a later scene selects it if nothing else is.
        Log::Warning("no skin handler for \"" + skin->ID + "\"; unlocked without selecting it");
        skin->SetIsLocked(false);
        return;
    }
    if (skin->IsLocked())
        handler->Unlock(skin, nullptr);
    else
        handler->SetSelected(skin);
}

// Takes the first owned item, in display order, whose skin is the very record its handler has
// selected. Only the saved id changes: no event is raised and the item on show stays, so a panel
// needs SetStartValueE afterwards. Without a match the saved id is kept.
void SkinItemsHandler::FollowSkinSelection() {
    for (const StoreSkinItemData* item : _items) {
        if (!item || item->IsLocked()) continue;
        const UnlockSkinData* skin = item->Skin();
        const SkinHandler* handler = skin ? HandlerOf(skin->SkinType) : nullptr;
        if (!handler || handler->Selected() != skin) continue;
        if (SelectedIDEGet() != item->id) SelectedIDESet(item->id);
        return;
    }
}

void SkinItemsHandler::OnClaimed(const UnlockableItemData& item) {
    if (!VantrelIntegration::instance) return;
    const auto* look = dynamic_cast<const StoreSkinItemData*>(&item);
    // The skin's ID, as a look won by progress is reported.
    VantrelIntegration::instance->RaiseUnlockEvent(look && !look->skin.empty() ? look->skin : item.id, ChangeCondition::buy);
}

// ---------------------------------------------------------------- themes

std::vector<Ref<VisualObserverBase>>& VisualHandler::Observers() {
    static PerEngine<std::vector<Ref<VisualObserverBase>>> observers;
    return observers.Get();
}

void VisualHandler::AddObserver(VisualObserverBase* observer) { Observers().push_back(Ref<VisualObserverBase>(observer)); }

void VisualHandler::RemoveObserver(VisualObserverBase* observer) {
    auto& list = Observers();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->Get() == observer) {
            list.erase(it);
            return;
        }
}

std::vector<const UnlockableItemData*> VisualHandler::Elements() const {
    return std::vector<const UnlockableItemData*>(_themes.begin(), _themes.end());
}

const StoreVisualData* VisualHandler::CurrentTheme() {
    _currentThemeChached = dynamic_cast<const StoreVisualData*>(GetSelectedContainer());
    return _currentThemeChached;
}

void VisualHandler::SetCurrent() {
    // Raised before CurrentTheme refreshes the cache, so a listener should call CurrentTheme()
    // rather than read _currentThemeChached, which can still hold the previous theme. The
    // observers told next get null when the saved id names no theme.
    Updated.Raise();
    OnVisualChanged(CurrentTheme());
}

void VisualHandler::OnVisualChanged(const StoreVisualData* data) {
    auto observers = Observers();  // an observer may leave while it is told
    for (const Ref<VisualObserverBase>& o : observers)
        if (o) o->OnVisualChanged(data);
}

void VisualHandler::ShowThemeInProgress() {
    VisualHandler* handler = Instance;
    if (!handler) return;
    const UnlockableItemData* shown = StoreBaseHandler::GetCurrentContainerInJobOpener();
    // The shared list can hold themes this handler lacks; saving one of those would leave the
    // selection pointing at no element.
    if (!shown || handler->IndexOf(shown->id) < 0) return;
    handler->SetCurrentAsID(shown->id);
}

void VisualHandler::OnCreate() {
    Instance = this;
    for (const StoreVisualData* theme : _themes) StoreBaseHandler::AddContainerVisual(theme);
}

// ---------------------------------------------------------------- theme progress

std::vector<const UnlockableItemData*>& StoreBaseHandler::InJobContainers() {
    static PerEngine<std::vector<const UnlockableItemData*>> list;
    return list.Get();
}

std::vector<const UnlockableItemData*>& StoreBaseHandler::InJobContainersVisuals() {
    static PerEngine<std::vector<const UnlockableItemData*>> list;
    return list.Get();
}

void StoreBaseHandler::AddContainerVisual(const UnlockableItemData* item) {
    if (!item) return;
    auto& list = InJobContainersVisuals();
    for (const UnlockableItemData* listed : list)
        if (listed == item) return;
    list.push_back(item);
}

namespace {
const UnlockableItemData* FirstInProgress(const std::vector<const UnlockableItemData*>& list, LockType type) {
    // An item leaves progress once it is unlocked or its count reaches priceValue: with a
    // priceValue of 3, counts 0 to 2 qualify and 3 does not.
    for (const UnlockableItemData* item : list)
        if (item && item->IsLocked() && item->lockType == type && item->Progress() < item->priceValue) return item;
    return nullptr;
}
}  // namespace

const UnlockableItemData* StoreBaseHandler::GetContainerInJob() {
    return FirstInProgress(InJobContainers(), LockType::LevelProgressCount);
}

// Not a pure lookup: when no theme is in progress it resets the lock and count of every listed
// one. The result is still null for an empty list, or when no theme has this lock type and a
// priceValue above 0.
const UnlockableItemData* StoreBaseHandler::GetContainerInJobOpener() {
    auto& list = InJobContainersVisuals();
    if (const UnlockableItemData* item = FirstInProgress(list, LockType::LevelProgressCountNotStore)) return item;
    // Every theme has had its steps: start the cycle over, every theme locked again with no
    // steps. The last one is then shown while the first is worked towards. Were the last one
    // left done, it would never be worked towards again, and the theme before it would never be
    // shown from the second round on.
    for (const UnlockableItemData* item : list) {
        item->SetIsLocked(true);
        item->SetProgress(0);
    }
    return FirstInProgress(list, LockType::LevelProgressCountNotStore);
}

const UnlockableItemData* StoreBaseHandler::GetCurrentContainerInJobOpener() {
    auto& list = InJobContainersVisuals();
    if (list.empty()) return nullptr;
    const UnlockableItemData* opener = GetContainerInJobOpener();
    // With themes A, B and C, A is shown while B is worked towards. While A is, the loop, starting
    // at 1, finds nothing and the last one, C, is shown. A single theme is shown during its own
    // progress.
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i] == opener) return list[i - 1];
    return list.back();
}

void StoreBaseHandler::CheckProgressVisual(Callback endAction) {
    // With two themes of priceValue 2, two calls finish the first and two more the second; the
    // reset then comes with the next lookup. endAction runs even when there is no theme to step.
    if (const UnlockableItemData* item = GetContainerInJobOpener()) item->SetProgress(item->Progress() + 1);
    if (endAction) endAction();
}

void StoreBaseHandler::CheckProgress(Callback endAction) {
    // An unfinished item in the other list holds the themes back, and endAction is then not run.
    if (GetContainerInJob()) return;
    CheckProgressVisual(std::move(endAction));
}

}  // namespace game
