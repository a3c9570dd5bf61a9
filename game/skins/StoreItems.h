#pragma once
// What the store sells and the themes the launch site cycles through: unlockable items with a
// lock type and a price. Their lock, progress and selection live in the preferences store
// under keys of their own, apart from the skin records; a store item that sells a look names
// the skin record of that look.
#include <string>

#include "game/common/ObjectConfig.h"
#include "game/skins/VisualData.h"

namespace game {

// Its name ("Player", "Rocket") is part of the items' saved keys.
enum class LockedElement { Player = 0, Rocket = 1 };
enum class LockType { None = 0, ADS = 1, Crystals = 2, LevelProgressCount = 3, LevelProgressCountNotStore = 4 };

const char* ToString(LockedElement kind);

// Never loaded as such: the store sells StoreSkinItemData, the launch site shows StoreVisualData.
class UnlockableItemData : public ObjectConfig {
public:
    std::string id;  // the item's key within its kind
    LockedElement lockedElementType = LockedElement::Player;
    LockType lockType = LockType::None;
    std::string iconSmall, iconSmallColor, iconSmallBlack;  // picture names; the store shows iconSmall
    std::string storeVisual;  // the template of the preview shown while it is selected
    // Coins for ADS and Crystals items; steps of progress for the two progress types.
    int priceValue = 0;
    bool isStartLocked = false;
    bool needDescription = false;
    std::string descriptionText = "Description";

    // "<Kind>_locked_<id>", "True" or "False". The start lock while nothing is stored, and also
    // (with a warning naming the key) when the saves hold any other text.
    virtual bool IsLocked() const;
    void SetIsLocked(bool locked) const;
    // "PROGRESS_SELECTED_<Kind>_state_<id>", 0 while nothing is stored.
    int Progress() const;
    void SetProgress(int value) const;
    // "STATIC_Selected_ID_InProgress_<Kind>", "-1" while nothing is stored; nothing reads it.
    std::string CurrentSelectedID() const;
    void SetCurrentSelectedID(const std::string& value) const;

    std::string LockedKey() const;

protected:
    template <class V>
    void ItemFields(V& v) {
        v("id", id);
        v("lockedElementType", lockedElementType);
        v("lockType", lockType);
        v("iconSmall", iconSmall);
        v("iconSmallColor", iconSmallColor);
        v("iconSmallBlack", iconSmallBlack);
        v("storeVisual", storeVisual);
        v("priceValue", priceValue);
        v("isStartLocked", isStartLocked);
        v("needDescription", needDescription);
        v("descriptionText", descriptionText);
    }
};

// A look for the character or the rocket, sold for coins. Owning it owns the skin record
// `skin` (an ID of the unlock configuration's skins), which is what the game shows.
class StoreSkinItemData : public UnlockableItemData {
public:
    std::string skin;

    // The skin record it sells, or none when the configuration has no such ID.
    const UnlockSkinData* Skin() const;
    // A look already won is owned, so the store neither sells it nor shows it locked.
    bool IsLocked() const override;

    template <class V>
    void Fields(V& v) {
        ItemFields(v);
        v("skin", skin);
    }
};

// A launch-site theme: `data` is the level visual it stands for.
class StoreVisualData : public UnlockableItemData {
public:
    AssetRef<VisualData> data;

    template <class V>
    void Fields(V& v) {
        ItemFields(v);
        v("data", data);
    }
};

// The store's asset classes and enum names, for the loader.
void RegisterStoreAssetTypes();

}  // namespace game
