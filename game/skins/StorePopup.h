#pragma once
// The store: one panel per kind of look (tabs), each a grid of item buttons, a preview of the
// selected look, its description, the coin count and a buy button. The looks are paid in coins;
// what the store claims is selected and unlocked through the kind's handler. The popup's
// template builder sets every field below; the item buttons take touches on their own object,
// so it needs an image that catches them.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/skins/LockedHandlers.h"
#include "game/ui/Popup.h"

namespace game {

class StorePanelController;
class StoreVisualizer;
class StoreDescription;

struct StorePanel {
    int id = 0;
    Ref<Image> image;  // the panel's tab
    std::shared_ptr<Sprite> staticSprite, selectedSprite;
    LockedElement elementType = LockedElement::Player;
    Ref<StorePanelController> root;
};

struct BuyButtonsPanel {
    std::string availableText = "Unlocked!";  // on the buy button when nothing is left to buy
    Ref<Button> buyButton;
    Ref<Text> priceBuy;
    // No advertisement is ever shown: the popup hides the ads button.
    Ref<Button> adsButton;
    Ref<Text> priceADS;
    int adsReward = 100;
};

struct AdsPanel {
    Ref<GameObject> visual;
    Ref<Button> button;
};

class StorePopup : public Popup {
public:
    std::vector<StorePanel> _panels;
    BuyButtonsPanel _buttons;
    Ref<Text> _crystalCount;
    LockedElement _selectedElementType = LockedElement::Rocket;
    Ref<StoreVisualizer> _visualizer;
    Ref<StoreDescription> _description;
    int _numberOfSelected = 0;
    bool _isAnyLocked = false;  // the selected panel still has something to buy

    // Opens the store on the game screen, with a click (the start and win popups' store buttons
    // call it).
    static void Open();

    // Shows the panel with that id and fills it.
    void SetSelected(int number);
    void TryBuy();
    void SetVisual(const std::string& visual);
    void ShowDescription(const std::string& text);
    void HideDescription();

    // What the buy button offers on the panel of `handler`: its cheapest locked look sold for
    // coins (the first of equal prices), or none when every one is owned.
    static const UnlockableItemData* OfferedItem(const LockedHandlerBase& handler);

    void OnDestroy() override;

protected:
    void OnAwake() override {}
    void OnStart() override;

private:
    void HandleUpdate(LockedElement value);
    void UpdateBuyButton();
    // The handler of a kind of look; none, with an error naming "elementsType", for a kind no
    // handler in the scene serves.
    LockedHandlerBase* ActivateHandler(LockedElement elementsType);
    void UpdateCrystalCount();
    void Buy(LockedHandlerBase* handler, const UnlockableItemData* item);

    Connection _updateConnection;
};

class StoreElementButton;

// One panel's grid of item buttons.
class StorePanelController : public Behaviour {
public:
    std::vector<Ref<StoreElementButton>> _buttons;  // the template's builder sets them, in grid order
    Ref<Image> selectedImage;

    StorePopup* Store() const { return _store.Get(); }
    // Gives each element of the handler to the button of the same index.
    void Init(StorePopup* store, LockedHandlerBase* data);
    void UpdateSelected();
    void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }

private:
    Ref<StorePopup> _store;
};

class StoreElementButton : public Behaviour, public PointerDownHandler {
public:
    Ref<GameObject> _locker;  // shown over a locked item
    Ref<Image> _icon, _background;
    Ref<GameObject> _selectionEffect;

    void Init(StorePanelController* controller) { _controller = controller; }
    void SetParameters(const UnlockableItemData* container, LockedHandlerBase* handler);
    // Selects an owned item that is not the selected one yet; anything else does nothing.
    void OnDown();
    void ShowSelected();
    const UnlockableItemData* Container() const { return _container; }

    void OnPointerDown(const PointerEvent&) override { OnDown(); }

private:
    void Lock();
    void Unlock();
    void OnSelecting();
    bool IsSelected() const;

    const UnlockableItemData* _container = nullptr;
    Ref<LockedHandlerBase> _handler;
    Ref<StorePanelController> _controller;
};

// The preview of the selected look: a copy of its template under this object.
class StoreVisualizer : public Behaviour {
public:
    void SetVisual(const std::string& templateName);
    GameObject* Visual() const { return _visual.Get(); }

private:
    Ref<GameObject> _visual;
};

class StoreDescription : public Behaviour {
public:
    Ref<Text> _textField;
    void UpdateText(const std::string& text) {
        if (_textField) _textField->text = text;
    }
    void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }
};

}  // namespace game
