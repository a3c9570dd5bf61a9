/*
 * Runs the store popup from its tabs down to the item buttons. Choosing a tab finds the handler of
 * its kind, which fills the grid, and each button then reads lock and selection from its item and
 * that handler. A tap on an owned item goes to the handler first, then back through the panel to
 * the popup for preview and description. Buying also goes through the handler, after which the
 * current tab is filled again.
 */
#include "game/skins/StorePopup.h"

#include <algorithm>

#include "game/game_flow/Progress.h"
#include "game/skins/SkinHandlers.h"
#include "game/sound/SoundPlayer.h"

namespace game {

// ---------------------------------------------------------------- popup

void StorePopup::Open() {
    SoundPlayer::PlaySoundFx("Click");
    if (GameScreen::Instance) GameScreen::Instance->OpenPopup<StorePopup>("StorePopup", false, nullptr);
}

void StorePopup::OnStart() {
    if (!_panels.empty()) SetSelected(_panels.front().id);
    UpdateCrystalCount();
    // The first panel and the coin count are already set up by now, so the subscription only has
    // to catch later changes.
    _updateConnection = LockedHandlerBase::UpdateVisual().Subscribe([this](LockedElement value) { HandleUpdate(value); });
}

void StorePopup::OnDestroy() {
    // The subscribed lambda holds a bare pointer to this popup, so it must not outlive it.
    _updateConnection.Disconnect();
    Popup::OnDestroy();
}

// A change of either kind refreshes only the coin count; the grid and the buy button are rebuilt
// by SetSelected.
void StorePopup::HandleUpdate(LockedElement /*value*/) { UpdateCrystalCount(); }

void StorePopup::SetSelected(int number) {
    _numberOfSelected = number;
    for (StorePanel& panel : _panels) {
        const bool chosen = panel.id == number;
        if (panel.image) panel.image->sprite = chosen ? panel.selectedSprite : panel.staticSprite;
        if (!panel.root) continue;
        if (!chosen) {
            panel.root->Hide();
            continue;
        }
        panel.root->Show();
        LockedHandlerBase* handler = ActivateHandler(panel.elementType);
        // Has to come before Init, because the buttons compare their ids with the handler's
        // selected id while they are being filled.
        if (auto* looks = dynamic_cast<SkinItemsHandler*>(handler)) looks->FollowSkinSelection();
        panel.root->Init(this, handler);
        // UpdateBuyButton below reads this to decide which handler's items are on offer.
        _selectedElementType = panel.elementType;
    }
    UpdateCrystalCount();
    UpdateBuyButton();
    SoundPlayer::PlaySoundFx("Click");
}

// Items of the progress and None lock types are passed over, as are owned ones. With locked items
// at 300, 200 and 200 and an owned one at 100, the first 200 is returned, since the strict
// comparison keeps the earlier of equals.
const UnlockableItemData* StorePopup::OfferedItem(const LockedHandlerBase& handler) {
    const UnlockableItemData* offered = nullptr;
    for (const UnlockableItemData* item : handler.Elements()) {
        if (!item || (item->lockType != LockType::Crystals && item->lockType != LockType::ADS) || !item->IsLocked()) continue;
        if (!offered || item->priceValue < offered->priceValue) offered = item;
    }
    return offered;
}

void StorePopup::UpdateBuyButton() {
    if (_buttons.adsButton) _buttons.adsButton->gameObject().SetActive(false);
    if (!_buttons.buyButton) return;
    // This runs at every refresh; without clearing, one click would call Buy once for each refresh
    // so far.
    _buttons.buyButton->onClick.RemoveAllListeners();
    LockedHandlerBase* handler = ActivateHandler(_selectedElementType);
    const UnlockableItemData* item = handler ? OfferedItem(*handler) : nullptr;
    _isAnyLocked = item != nullptr;
    _buttons.buyButton->interactable = _isAnyLocked;
    if (_buttons.priceBuy) _buttons.priceBuy->text = item ? std::to_string(item->priceValue) : _buttons.availableText;
    if (!item) return;
    Ref<LockedHandlerBase> target(handler);
    // The item is captured as a bare pointer, so it has to stay alive as long as the listener. The
    // price is compared with the coins only at the click, so the button is enabled even when the
    // player can't afford the item.
    _buttons.buyButton->onClick.AddListener([this, target, item] { Buy(target.Get(), item); });
}

void StorePopup::Buy(LockedHandlerBase* handler, const UnlockableItemData* item) {
    if (!handler || !item) return;
    // Coins equal to the price are enough: 200 coins pass for a price of 200, 199 don't.
    if (Economy::CoinsCount() < item->priceValue) {
        Log::Error("Where my popup");
        return;
    }
    // The handler is told which item is meant before the call that acts on the choice. This method
    // writes neither the lock nor the coin count itself.
    handler->SetSelectedAsID(item->id);
    handler->ShowAtLockedE(nullptr);
    UpdateCrystalCount();
    // Refills the grid and moves the offer on to the next cheapest locked item. It belongs last,
    // because it also replaces the buy button's listeners, including the one this call came from.
    SetSelected(_numberOfSelected);
}

LockedHandlerBase* StorePopup::ActivateHandler(LockedElement elementsType) {
    if (LockedHandlerBase* handler = SkinItemsHandler::Of(elementsType)) return handler;
    // The panel stays empty rather than failing inside a button's handler.
    Log::Error(std::string("elementsType: no store handler serves ") + ToString(elementsType));
    return nullptr;
}

void StorePopup::UpdateCrystalCount() {
    if (_crystalCount) _crystalCount->text = FormatCounter(Economy::CoinsCount());
}

void StorePopup::TryBuy() { SoundPlayer::PlaySoundFx("Click"); }

void StorePopup::SetVisual(const std::string& visual) {
    if (_visualizer) _visualizer->SetVisual(visual);
}

void StorePopup::ShowDescription(const std::string& text) {
    if (!_description) return;
    _description->UpdateText(text);
    _description->Show();
}

void StorePopup::HideDescription() {
    if (_description) _description->Hide();
}

// ---------------------------------------------------------------- panel

void StorePanelController::Init(StorePopup* store, LockedHandlerBase* data) {
    // Set before the buttons are filled, since a selected one calls back to the store through this
    // panel.
    _store = store;
    // Without a handler the list is empty, so every button is switched off below.
    std::vector<const UnlockableItemData*> elements = data ? data->Elements() : std::vector<const UnlockableItemData*>{};
    if (elements.size() > _buttons.size())
        Log::Error("store panel \"" + gameObject().name + "\" has " + std::to_string(_buttons.size()) + " item buttons for " +
                   std::to_string(elements.size()) + " items; the rest are not shown");
    for (size_t i = 0; i < _buttons.size(); ++i) {
        StoreElementButton* button = _buttons[i].Get();
        if (!button) continue;
        // A grid larger than the kind's items shows only the buttons that have one.
        button->gameObject().SetActive(i < elements.size());
        if (i >= elements.size()) continue;
        // The controller must be known before SetParameters, which may already show the item's
        // preview and description through it.
        button->Init(this);
        button->SetParameters(elements[i], data);
    }
    UpdateSelected();
}

void StorePanelController::UpdateSelected() {
    for (const Ref<StoreElementButton>& button : _buttons)
        if (button) button->ShowSelected();
}

// ---------------------------------------------------------------- item button

void StoreElementButton::SetParameters(const UnlockableItemData* container, LockedHandlerBase* handler) {
    _container = container;
    _handler = handler;
    if (!container) return;
    // A locked item returns before the picture lookup and leaves the preview alone, even if its id
    // is the selected one.
    if (container->IsLocked()) {
        Lock();
        return;
    }
    Unlock();
    if (_icon) _icon->sprite = SkinPictures::Find(container->iconSmall);
    // Filling a panel thus also brings up the preview and description of the item already
    // selected, without a tap.
    if (IsSelected()) OnSelecting();
}

// Worked out from the handler's current id each time, so no button keeps a selected flag that
// could go stale.
bool StoreElementButton::IsSelected() const { return _container && _handler && _handler->SelectedIDEGet() == _container->id; }

void StoreElementButton::OnDown() {
    if (!_container || !_handler || _container->IsLocked() || IsSelected()) return;
    // Comes before UpdateSelected, in which each button of the panel, the previously selected one
    // included, compares itself with the handler's id.
    _handler->SetCurrentAsID(_container->id);
    OnSelecting();
    if (_controller) _controller->UpdateSelected();
    SoundPlayer::PlaySoundFx("Click");
}

void StoreElementButton::OnSelecting() {
    StorePopup* store = _controller ? _controller->Store() : nullptr;
    if (!store || !_container) return;
    store->SetVisual(_container->storeVisual);
    if (_container->needDescription)
        store->ShowDescription(_container->descriptionText);
    else
        store->HideDescription();
}

void StoreElementButton::ShowSelected() {
    if (_selectionEffect) _selectionEffect->SetActive(IsSelected());
}

void StoreElementButton::Lock() {
    // Buttons are reused whenever a panel is refilled, so locker and icon are set explicitly both
    // here and in Unlock.
    if (_locker) _locker->SetActive(true);
    if (_icon) _icon->gameObject().SetActive(false);
}

void StoreElementButton::Unlock() {
    if (_locker) _locker->SetActive(false);
    if (_background) _background->gameObject().SetActive(false);
    if (_icon) _icon->gameObject().SetActive(true);
}

// ---------------------------------------------------------------- preview

void StoreVisualizer::SetVisual(const std::string& templateName) {
    // The old copy goes first, so an empty or unknown template name leaves the preview blank
    // instead of showing the previous look.
    if (_visual) Destroy(_visual.Get());
    _visual = nullptr;
    if (templateName.empty()) return;
    if (!Engine::Current().HasTemplate(templateName)) {
        Log::Warning("store preview \"" + templateName + "\" is not a template");
        return;
    }
    GameObject* copy = Instantiate(templateName, &transform());
    // The local placement is reset so that the copy sits exactly where this object is, whatever
    // placement the template carries.
    copy->transform().SetLocalPosition(Vector3(0.f));
    copy->transform().SetLocalRotation(Quaternion(1.f, 0.f, 0.f, 0.f));
    copy->transform().SetLocalScale(Vector3(1.f));
    // Remembered so that the next call can destroy it; otherwise the previews would pile up.
    _visual = copy;
}

}  // namespace game
