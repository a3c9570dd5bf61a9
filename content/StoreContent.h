#pragma once
// The store as the player meets it: the "StorePopup" card (two tabs, a grid of the kind's
// looks with their locks and prices, a turning preview of the selected look with its name and
// a line about it, the coins, and the buy button with the price of the look it offers), the
// previews of the looks as templates, the store buttons of the start and win popups, and the
// two store handlers with the items on sale.
//
// The store sells the same looks that wins unlock: each item (assets/Store/<ID>.json) names
// the skin record of its look, so buying one unlocks and selects that skin, and a look already
// won is owned in the store too. The first look of each kind is free and owned from the start.
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace game {
class StorePopup;
}

namespace content {

// The store card's size on the 1080 × 1920 design screen.
inline constexpr engine::Vector2 kStoreCardSize{940.f, 1660.f};
// The names of the tabs, the buy and the close buttons on the card, as a finger (or the bot)
// finds them; the tabs in panel order, passengers first.
inline constexpr const char* kStoreTabNames[] = {"PassengersTab", "RocketsTab"};
inline constexpr const char* kStoreBuyButtonName = "BuyButton";
inline constexpr const char* kStoreCloseButtonName = "CloseButton";
// The store button on the start and on the win popup.
inline constexpr const char* kStoreButtonName = "StoreButton";

// The asset of the store item that sells a skin, and the template of that look's preview.
std::string StoreItemPath(const std::string& skinId);
std::string StorePreviewName(const std::string& skinId);

// Fills the store popup's card face (the popup template's builder makes the card itself).
void BuildStoreCard(game::StorePopup& popup, engine::Transform& face);

// The look previews, one template per skin the content dresses.
void RegisterStoreTemplates(engine::Engine& engine);

// The store's handlers of the passengers' and the rocket's looks, with every item on sale, on
// the game scene's skins object (after the skin handlers, whose skins the items select).
void AddStoreHandlers(engine::GameObject& skins);

// A square button with the store's bag that opens the store above the popup it sits on.
engine::Button& StoreButton(engine::Transform& parent, const engine::RectDef& rect);

}  // namespace content
