// The store's items and their claim: the saved keys, the lock text of a damaged save, the price
// cases, the free and the refused lock types, buying a look (its skin unlocked and selected,
// reported as bought, skipped by the wins), and an item index that points at nothing.
#include <gtest/gtest.h>

#include "game/game_flow/Progress.h"
#include "game/skins/UnlockManager.h"
#include "tests/game/skins/StoreTestSupport.h"

using namespace storetest;

namespace {

// The item's kind is part of its keys, so a rocket and a player look could share an id without
// sharing a save.
TEST(StoreItemTest, KeysAreNamedByKindAndId) {
    StoreEnv env;
    // Const is enough: the setters write to the preferences, not to the item.
    const StoreSkinItemData& r1 = *env.Item("r1");
    r1.SetIsLocked(false);
    r1.SetProgress(3);
    // This key carries the kind but no item id, so all items of a kind share it. The player's
    // stays at "-1", the answer when nothing has been saved.
    r1.SetCurrentSelectedID("r1");
    EXPECT_EQ(StoreEnv::Pref("Rocket_locked_r1"), "False");
    EXPECT_EQ(Prefs::GetInt("PROGRESS_SELECTED_Rocket_state_r1"), 3);
    EXPECT_EQ(StoreEnv::Pref("STATIC_Selected_ID_InProgress_Rocket"), "r1");
    EXPECT_EQ(env.Item("p1")->CurrentSelectedID(), "-1");  // each kind its own
    EXPECT_EQ(env.rocketStore->Key(), "SelectedPlayerID_Rocket");
    EXPECT_EQ(env.playerStore->Key(), "SelectedPlayerID_Player");
}

// In the "True" and "False" rows the start lock says the opposite, so the result can only come
// from the save. For "yes" and "0" the start lock of true decides, and the warning names the key.
TEST(StoreItemTest, ALockTextThatIsNeitherTrueNorFalseReadsAsTheStartLockWithAWarning) {
    struct Case {
        const char* saved;
        bool startLocked, locked, warns;
    };
    const Case cases[] = {{"True", false, true, false}, {"False", true, false, false}, {"yes", true, true, true},
                          {"", false, false, true},     {"0", true, true, true}};
    for (const Case& c : cases) {
        StoreEnv env({{"x", LockedElement::Rocket, LockType::Crystals, 10, c.startLocked, "none"}});
        // Saved after the items were made: the lock is read when asked for, not when the item is
        // created.
        Prefs::SetString("Rocket_locked_x", c.saved);
        LogCapture log;
        EXPECT_EQ(env.Item("x")->IsLocked(), c.locked) << c.saved;
        EXPECT_EQ(log.Contains(LogLevel::Warning, "\"Rocket_locked_x\""), c.warns) << c.saved;
    }
}

// r2 costs 300. With 299 coins the claim is refused and nothing moves; 300 is just enough and
// leaves 0; 1000 leaves 700. Once owned, the same claim selects r2 and takes nothing.
TEST(StoreClaimTest, PriceCases) {
    struct Case {
        double coins;
        bool owned;
        bool lockedAfter;
        double coinsAfter;
    };
    const Case cases[] = {{299, false, true, 299}, {300, false, false, 0}, {1000, false, false, 700}, {1000, true, false, 1000}};
    for (const Case& c : cases) {
        StoreEnv env;
        Economy::SetCoinsCount(c.coins);
        if (c.owned) env.Item("r2")->SetIsLocked(false);
        env.Claim(*env.rocketStore, "r2");
        EXPECT_EQ(env.Item("r2")->IsLocked(), c.lockedAfter) << c.coins;
        EXPECT_EQ(Economy::CoinsCount(), c.coinsAfter) << c.coins;
        // A refused claim leaves r0, the default, selected.
        EXPECT_EQ(env.rocket->Selected()->ID, c.lockedAfter ? "r0" : "r2") << c.coins;
        // Only a purchase is reported, and as one.
        EXPECT_EQ(env.UnlockReports(), c.lockedAfter || c.owned ? std::vector<std::string>{} : std::vector<std::string>{"r2:buy"});
    }
}

// Every r1 here has the value 5. The free types are claimed with progress 0 as well as 9, so that
// value is not checked; LevelProgressCount is refused even at 9, because the store is not where
// such an item opens. No case touches the coins.
TEST(StoreClaimTest, FreeTypesAreClaimedWhateverTheirProgressAndProgressOnlyItemsAreRefused) {
    struct Case {
        LockType type;
        int progress;
        bool claimed;
    };
    const Case cases[] = {{LockType::None, 0, true},
                          {LockType::LevelProgressCountNotStore, 0, true},
                          {LockType::LevelProgressCountNotStore, 9, true},
                          {LockType::LevelProgressCount, 9, false}};
    for (const Case& c : cases) {
        StoreEnv env({{"r0", LockedElement::Rocket, LockType::None, 0, false}, {"r1", LockedElement::Rocket, c.type, 5, true}});
        Economy::SetCoinsCount(50);
        env.Item("r1")->SetProgress(c.progress);
        LogCapture log;
        env.Claim(*env.rocketStore, "r1");
        // A scoped enum can't be streamed into a failure message, so its number is.
        const int type = static_cast<int>(c.type);
        EXPECT_EQ(env.Item("r1")->IsLocked(), !c.claimed) << type;
        EXPECT_EQ(env.rocketStore->SelectedIDEGet(), c.claimed ? "r1" : "r0") << type;
        EXPECT_EQ(env.rocket->Selected()->ID, c.claimed ? "r1" : "r0") << type;
        EXPECT_EQ(Economy::CoinsCount(), 50) << type;
        // A refusal logs exactly one error, and a successful claim none.
        EXPECT_EQ(log.Count(LogLevel::Error), c.claimed ? 0 : 1) << type;
    }
}

// An item and its skin are saved separately. A purchase has to write both pairs of keys, lock and
// selection, or the store and the game would disagree after a restart.
TEST(StoreBuyTest, BuyingWritesTheItemsKeysSelectsTheSkinAndTheWinsSkipIt) {
    StoreEnv env;
    UnlockManager& unlocks = env.engine->CreateObject("Unlocks").Add<UnlockManager>();
    Economy::SetCoinsCount(100);
    int told = 0;
    // Adds 1 for an announcement of r1 and 0 for anything else, null included, so the total shows
    // that the purchase is announced once.
    env.rocket->SelectedChanged = [&](const UnlockSkinData* s) { told += s && s->ID == "r1"; };
    env.Claim(*env.rocketStore, "r1");

    EXPECT_EQ(StoreEnv::Pref("Rocket_locked_r1"), "False");
    EXPECT_EQ(StoreEnv::Pref("SelectedPlayerID_Rocket"), "r1");
    EXPECT_EQ(StoreEnv::Pref("r1_locked"), "False");
    EXPECT_EQ(StoreEnv::Pref(RocketSkinHandler::Key), "r1");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(SkinsEnv::Ids(env.rocket->AvailableVisuals()), (std::vector<std::string>{"r0", "r1"}));
    EXPECT_EQ(env.UnlockReports(), std::vector<std::string>{"r1:buy"});
    // r1 was the next reward; the next win works towards the one after it.
    EXPECT_EQ(unlocks.GetNextLocked()->ID, "p1");

    env.RestartGame();  // the next level's rocket wears it
    EXPECT_EQ(env.rocket->Selected()->ID, "r1");
}

// Only the skin's handler is told of the win, yet the store's item must read as unlocked. With 500
// coins r1 would be affordable, so an unchanged purse shows that the claim just selected it.
TEST(StoreBuyTest, ALookWonByProgressIsOwnedInTheStore) {
    StoreEnv env;
    env.rocket->Unlock(SkinsEnv::Skin("r1"), nullptr);
    EXPECT_FALSE(env.Item("r1")->IsLocked());
    Economy::SetCoinsCount(500);
    env.Claim(*env.rocketStore, "r1");  // selected, not sold again
    EXPECT_EQ(Economy::CoinsCount(), 500);
    EXPECT_EQ(env.rocketStore->SelectedIDEGet(), "r1");
    EXPECT_TRUE(env.UnlockReports().empty());
}

TEST(StoreHandlerTest, SelectingAnOwnedItemSelectsItsSkin) {
    StoreEnv env;
    // This lifts the item's lock and leaves the skin's in place. A skin handler refuses a locked
    // skin, so selecting the item has to unlock its skin as well, which the last check confirms.
    env.Item("r2")->SetIsLocked(false);
    env.rocketStore->SetCurrentAsID("r2");
    EXPECT_EQ(env.rocketStore->_selected, 2);
    EXPECT_EQ(env.rocket->Selected()->ID, "r2");
    EXPECT_EQ(StoreEnv::Pref("r2_locked"), "False");
}

// With three items the valid indices are 0 to 2: -1 lies below, 3 is the first one past the end, 7
// is far out. The calls must return before they read an item, charge coins or save a key.
TEST(StoreHandlerTest, AnIndexThatPointsAtNoItemChangesNothing) {
    for (int index : {-1, 3, 7}) {
        StoreEnv env;
        Economy::SetCoinsCount(1000);
        int raised = 0;
        auto connection = LockedHandlerBase::UpdateVisual().Subscribe([&](LockedElement) { ++raised; });
        env.rocketStore->_selected = index;
        EXPECT_EQ(env.rocketStore->GetVisualContainerE(), nullptr) << index;
        env.rocketStore->SetVisualAsSelectedE();
        // The callback fails the test if it runs at all; 1000 coins are there so that a lack of
        // money can't be what stops the claim.
        env.rocketStore->ShowAtLockedE([] { ADD_FAILURE() << "claimed nothing"; });
        env.rocketStore->ShowAtNumber(index);
        // The bad index is left as it is, neither clamped nor reset.
        EXPECT_EQ(env.rocketStore->_selected, index) << index;
        EXPECT_EQ(raised, 0) << index;
        EXPECT_EQ(StoreEnv::Pref("SelectedPlayerID_Rocket"), "absent") << index;
        EXPECT_EQ(Economy::CoinsCount(), 1000) << index;
    }
}

}  // namespace

namespace {

// Here the items come from JSON through Resources, so names of enums, links to skins and defaults
// for absent fields all pass through the real loader.
TEST(StoreItemTest, ItemsAndThemesLoadFromTheirAssets) {
    StoreEnv env(std::vector<ItemRow>{});
    // The shared constructor makes no such folder, and the streams below would fail silently
    // without it.
    std::filesystem::create_directories(env.root / "Store");
    std::ofstream(env.root / "Store/r1.json") << R"({"$type": "StoreSkinItemData", "id": "r1", "lockedElementType": "Rocket",
        "lockType": "Crystals", "priceValue": 250, "isStartLocked": true, "iconSmall": "r1_icon", "storeVisual": "RocketPreview_r1",
        "needDescription": true, "descriptionText": "Stripes", "skin": "r1"})";
    std::ofstream(env.root / "Store/dusk.json") << R"({"$type": "StoreVisualData", "id": "dusk",
        "lockType": "LevelProgressCountNotStore", "priceValue": 4, "data": "Looks/r0"})";
    auto* item = dynamic_cast<StoreSkinItemData*>(Resources::Load("Store/r1"));
    ASSERT_NE(item, nullptr);
    // Put together from the file's lockedElementType and id, which shows that both were read.
    EXPECT_EQ(item->LockedKey(), "Rocket_locked_r1");
    EXPECT_EQ(item->lockType, LockType::Crystals);
    EXPECT_EQ(item->priceValue, 250);
    // The text "r1" in the file leads to the configuration's own entry, the same address and not
    // an equal copy.
    EXPECT_EQ(item->Skin(), SkinsEnv::Skin("r1"));
    EXPECT_TRUE(item->IsLocked());
    auto* theme = dynamic_cast<StoreVisualData*>(Resources::Load("Store/dusk"));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->lockType, LockType::LevelProgressCountNotStore);
    // The path in "data" is also the one the configuration uses for r0, and both give the same
    // loaded asset.
    EXPECT_EQ(theme->data.Get(), SkinsEnv::Look("r0"));
    // The file leaves this field out, so the type's default text remains.
    EXPECT_EQ(theme->descriptionText, "Description");
}

}  // namespace
