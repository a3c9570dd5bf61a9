/*
 * Keeps the state of store items in preferences under keys built from the kind's name and the
 * item's id, and each getter reads them afresh, so items hold no saved state in memory. A skin
 * item also consults the skin record it names and counts as locked only while both are. The
 * registration at the end ties the names used in asset text to enum values and classes.
 */
#include "game/skins/StoreItems.h"

#include "engine/assets/AssetTypes.h"
#include "engine/store/Prefs.h"
#include "game/game_flow/Configs.h"

namespace game {

namespace {
const char* BoolText(bool b) { return b ? "True" : "False"; }
}  // namespace

// Any value other than Rocket comes out as "Player". Changing either text would cut items off from
// the state already saved under it.
const char* ToString(LockedElement kind) { return kind == LockedElement::Rocket ? "Rocket" : "Player"; }

// A Rocket item with id "r2" is kept under "Rocket_locked_r2".
std::string UnlockableItemData::LockedKey() const { return std::string(ToString(lockedElementType)) + "_locked_" + id; }

bool UnlockableItemData::IsLocked() const {
    const std::string key = LockedKey();
    // The start lock is passed as text, so an unset key goes through the same comparisons as a
    // stored one.
    std::string text = Prefs::GetString(key, BoolText(isStartLocked));
    if (text == "True" || text == "true") return true;
    if (text == "False" || text == "false") return false;
    // A hand-edited or damaged save must neither give an item away nor take one back.
    Log::Warning("saved value of \"" + key + "\" is not True or False (\"" + text + "\"); using " + BoolText(isStartLocked));
    return isStartLocked;
}
void UnlockableItemData::SetIsLocked(bool locked) const { Prefs::SetString(LockedKey(), BoolText(locked)); }

int UnlockableItemData::Progress() const {
    return Prefs::GetInt(std::string("PROGRESS_SELECTED_") + ToString(lockedElementType) + "_state_" + id, 0);
}
void UnlockableItemData::SetProgress(int value) const {
    Prefs::SetInt(std::string("PROGRESS_SELECTED_") + ToString(lockedElementType) + "_state_" + id, value);
}

std::string UnlockableItemData::CurrentSelectedID() const {
    return Prefs::GetString(std::string("STATIC_Selected_ID_InProgress_") + ToString(lockedElementType), "-1");
}
void UnlockableItemData::SetCurrentSelectedID(const std::string& value) const {
    Prefs::SetString(std::string("STATIC_Selected_ID_InProgress_") + ToString(lockedElementType), value);
}

const UnlockSkinData* StoreSkinItemData::Skin() const {
    for (const UnlockSkinData& s : ConfigHandler::Unlock()->Skins())
        if (s.ID == skin) return &s;
    return nullptr;
}

bool StoreSkinItemData::IsLocked() const {
    // The qualified call reads the item's own saved lock; an unqualified one would call this
    // override again without end.
    if (!UnlockableItemData::IsLocked()) return false;
    const UnlockSkinData* record = Skin();
    // With no record to ask, the item's own lock stands.
    return !record || record->IsLocked();
}

void RegisterStoreAssetTypes() {
    EnumNames<LockedElement>::Register({{"Player", LockedElement::Player}, {"Rocket", LockedElement::Rocket}});
    EnumNames<LockType>::Register({{"None", LockType::None},
                                   {"ADS", LockType::ADS},
                                   {"Crystals", LockType::Crystals},
                                   {"LevelProgressCount", LockType::LevelProgressCount},
                                   {"LevelProgressCountNotStore", LockType::LevelProgressCountNotStore}});
    AssetTypes::Register<StoreSkinItemData>("StoreSkinItemData");
    AssetTypes::Register<StoreVisualData>("StoreVisualData");
}

}  // namespace game
