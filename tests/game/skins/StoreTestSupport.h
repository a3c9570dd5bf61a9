#pragma once
// The store's tests: the skins of SkinsEnv, store items that sell them (owned by the test, as
// the game scene's builder would hand loaded assets over), and both store handlers.
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/services/VantrelIntegration.h"
#include "game/skins/LockedHandlers.h"
#include "tests/game/skins/SkinsTestSupport.h"

namespace storetest {

using namespace skinstest;

struct ItemRow {
    std::string id;
    LockedElement kind;
    LockType lockType;
    int price;
    bool lockedAtStart;
    std::string skin;  // empty: the item's own id

    ItemRow(std::string id_, LockedElement kind_, LockType lockType_, int price_, bool lockedAtStart_, std::string skin_ = {})
        : id(std::move(id_)), kind(kind_), lockType(lockType_), price(price_), lockedAtStart(lockedAtStart_), skin(std::move(skin_)) {}
};

// Skins listed in the order wins unlock them.
inline const std::vector<SkinRow> kSkins = {
    {"p0", SkinType::Player, false, 1}, {"r0", SkinType::Rocket, false, 1}, {"r1", SkinType::Rocket, true, 2},
    {"p1", SkinType::Player, true, 4},  {"r2", SkinType::Rocket, true, 6},
};
inline const std::vector<ItemRow> kItems = {
    {"r0", LockedElement::Rocket, LockType::Crystals, 0, false},  {"r1", LockedElement::Rocket, LockType::Crystals, 100, true},
    {"r2", LockedElement::Rocket, LockType::Crystals, 300, true}, {"p0", LockedElement::Player, LockType::None, 0, false},
    {"p1", LockedElement::Player, LockType::ADS, 200, true},
};

template <class T>
std::unique_ptr<T> MakeItem(const ItemRow& row) {
    auto item = std::make_unique<T>();
    item->id = row.id;
    item->lockedElementType = row.kind;
    item->lockType = row.lockType;
    item->priceValue = row.price;
    item->isStartLocked = row.lockedAtStart;
    item->iconSmall = row.id + "_icon";
    return item;
}

struct StoreEnv : SkinsEnv {
    std::vector<std::unique_ptr<StoreSkinItemData>> items;
    PlayerStoreHandler* playerStore = nullptr;
    RocketStoreHandler* rocketStore = nullptr;

    explicit StoreEnv(const std::vector<ItemRow>& rows = kItems, const std::vector<SkinRow>& skins = kSkins)
        : SkinsEnv(skins, {"UnlockPopup", "StorePopup"}) {
        for (const ItemRow& r : rows) {
            items.push_back(MakeItem<StoreSkinItemData>(r));
            items.back()->skin = r.skin.empty() ? r.id : r.skin;
        }
        Start();
    }
    // What the game scene makes: the publisher's integration, the skin handlers, the store's.
    void Start() {
        engine->CreateObject("Services").Add<VantrelIntegration>();
        StartHandlers();
        GameObject& go = engine->CreateObject("Store");
        playerStore = &go.Add<PlayerStoreHandler>();
        rocketStore = &go.Add<RocketStoreHandler>();
        for (const auto& item : items)
            (item->lockedElementType == LockedElement::Rocket ? rocketStore->_items : playerStore->_items).push_back(item.get());
    }
    void RestartGame() {
        Restart();
        Start();
    }
    const StoreSkinItemData* Item(const std::string& id) const {
        for (const auto& item : items)
            if (item->id == id) return item.get();
        return nullptr;
    }
    // The shown item's claim, as the buy button makes it.
    void Claim(LockedHandlerBase& handler, const std::string& id) {
        handler.SetSelectedAsID(id);
        handler.ShowAtLockedE(nullptr);
    }
    // "id:condition" of every unlock report, in order.
    std::vector<std::string> UnlockReports() const {
        std::vector<std::string> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "skin_unlock") out.push_back(j["content_id"].get<std::string>() + ":" + j["unlockCondition"].get<std::string>());
        }
        return out;
    }
    static std::string Pref(const std::string& key) { return Prefs::HasKey(key) ? Prefs::GetString(key) : "absent"; }
};

}  // namespace storetest
