// The store driven through its buttons, as a finger does: tabs, item buttons, the buy button
// with its price and "Unlocked!"; and a panel with fewer buttons than items.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiModule.h"
#include "game/game_flow/Progress.h"
#include "game/skins/StorePopup.h"
#include "tests/game/skins/StoreTestSupport.h"
#include "tests/support/TestFinger.h"

using namespace storetest;

namespace {

// An item button as the popup's template has them: a face that takes the touch, the icon, the
// lock over it and the frame of the selected one.
StoreElementButton& ItemButton(Transform& parent, const std::string& name, Vector2 at) {
    Image& face = ui::CreateImage(parent, name, RectDef::Centered({220.f, 220.f}, at));
    auto& button = face.gameObject().Add<StoreElementButton>();
    button._icon = &ui::CreateImage(face.transform(), "Icon", RectDef::Stretch());
    // The icon covers the whole face, so it must not catch the touch meant for the button beneath
    // it.
    button._icon->raycastTarget = false;
    button._locker = &ui::CreateElement(face.transform(), "Locker", RectDef::Stretch());
    button._selectionEffect = &ui::CreateElement(face.transform(), "Selected", RectDef::Stretch());
    return button;
}

// Builds the popup by hand and wires the fields that its template would fill. The object names are
// part of the contract: kind and index make paths such as "RocketPanel/Rocket1/Selected", which
// the tests use to find and tap things.
void BuildStorePopup(GameObject& r) {
    r.Add<RectTransform>(RectDef::Stretch());
    auto& popup = r.Add<StorePopup>();
    popup._crystalCount = &ui::CreateElement(r.transform(), "Coins", RectDef::Centered({300.f, 100.f}, {0.f, 800.f})).Add<Text>();
    // The position here becomes the panel's id, so Rocket is panel 0, the one shown when the store
    // opens, and Player is panel 1.
    const LockedElement kinds[] = {LockedElement::Rocket, LockedElement::Player};
    for (int id = 0; id < 2; ++id) {
        const std::string kind = ToString(kinds[id]);
        GameObject& grid = ui::CreateElement(r.transform(), kind + "Panel", RectDef::Stretch());
        auto& controller = grid.Add<StorePanelController>();
        for (int i = 0; i < 3; ++i)
            controller._buttons.push_back(&ItemButton(grid.transform(), kind + std::to_string(i), {-300.f + 300.f * i, 300.f}));
        Button& tab = ui::CreateButton(r.transform(), kind + "Tab", RectDef::Centered({300.f, 120.f}, {-200.f + 400.f * id, 600.f}),
                                       Color::White(), kind);
        // The id is captured by value because the loop variable is gone by the time a finger taps.
        // The popup sits on the root of this same tree, so a reference to it will do.
        tab.onClick.AddPersistentListener([&popup, id] { popup.SetSelected(id); });
        StorePanel panel;
        panel.id = id;
        panel.image = tab.gameObject().Get<Image>();
        panel.elementType = kinds[id];
        panel.root = &controller;
        popup._panels.push_back(panel);
    }
    GameObject& preview = ui::CreateElement(r.transform(), "Preview", RectDef::Centered({400.f, 400.f}, {0.f, -100.f}));
    popup._visualizer = &preview.Add<StoreVisualizer>();
    GameObject& description = ui::CreateElement(r.transform(), "Description", RectDef::Centered({600.f, 100.f}, {0.f, -300.f}));
    popup._description = &description.Add<StoreDescription>();
    popup._description->_textField = &description.Add<Text>();
    Button& buy = ui::CreateButton(r.transform(), "Buy", RectDef::Centered({400.f, 160.f}, {0.f, -500.f}), Color::White(), "");
    popup._buttons.buyButton = &buy;
    // The price is written into the button's own label, which is why the button was created with
    // an empty text.
    popup._buttons.priceBuy = buy.gameObject().Find("Label")->Get<Text>();
}

// Adds to the store's environment what a real tap needs: a finger that feeds input, the UI module,
// a screen size and a screen that holds popups.
struct StoreUiEnv : StoreEnv {
    // Being a member initialiser, this runs before the constructor's body, so the finger's module
    // is added ahead of UiModule. The reference belongs to the present engine and must not be used
    // after Restart.
    testsupport::TestFinger& finger = engine->AddModule<testsupport::TestFinger>();

    StoreUiEnv() {
        engine->AddModule<UiModule>();
        engine->input().SetScreenSize(1080, 1920);
        engine->RegisterTemplate("StorePopup", BuildStorePopup);
        ui::CreateCanvas("Screen").gameObject().Add<GameScreen>();
        for (const auto& item : items) {
            // Each item gets a preview template that builds nothing; its name alone lets Previews
            // tell which one the store created.
            item->storeVisual = "Preview_" + item->id;
            engine->RegisterTemplate(item->storeVisual, [](GameObject&) {});
        }
        items[1]->needDescription = true;
        items[1]->descriptionText = "Stripes";
    }
    std::vector<std::string> Previews() const {
        std::vector<std::string> out;
        // A preview being replaced can still hang among the children while it waits for its
        // destruction, so those are skipped and the current one is left.
        for (Transform* child : Store()->_visualizer->transform().children())
            if (!child->gameObject().IsDestroying()) out.push_back(child->gameObject().name);
        return out;
    }
    // Null also when another kind of popup is on top, hence the ASSERT after each opening: the
    // helpers below read through this pointer.
    StorePopup* Store() const { return dynamic_cast<StorePopup*>(GameScreen::Instance->TopPopup()); }
    GameObject& InStore(const std::string& path) const {
        GameObject* go = Store()->gameObject().Find(path);
        EXPECT_NE(go, nullptr) << path;
        return *go;
    }
    // Presses and releases at the element's centre through the normal input path, so a covered or
    // misplaced button fails here as it would under a finger.
    void Tap(const std::string& path) {
        GameObject& element = InStore(path);
        Canvas* canvas = Canvas::Of(element);
        // The layout is brought up to date first; otherwise the point could come from positions
        // that no longer hold.
        canvas->UpdateLayout();
        Vector2 p = canvas->LocalToScreen(element.transform()).value();
        finger.Add(InputEvent::Kind::PointerDown, p);
        // Press and release get a frame each, so the UI sees them as two events in order.
        engine->Frame();
        finger.Add(InputEvent::Kind::PointerUp, p);
        engine->Frame();
    }
    std::string Price() const { return Store()->_buttons.priceBuy->text; }
    std::string Coins() const { return Store()->_crystalCount->text; }
    // Asks about the whole chain of parents, so a button inside a hidden panel counts as hidden
    // even if it is active itself.
    bool Shown(const std::string& path) const { return InStore(path).activeInHierarchy(); }
};

// Follows one purse through the store: 150 coins buy r1 for 100, the 50 left don't reach r2 at
// 300, and a refill of 200 pays for p1 exactly. After each tap the game's selection, the frame,
// the preview and the price must agree.
TEST(StorePopupTest, BuyingAndChoosingLooksThroughTheButtons) {
    StoreUiEnv env;
    Economy::SetCoinsCount(150);
    StorePopup::Open();
    env.engine->RunFrames(3);
    ASSERT_NE(env.Store(), nullptr);
    // The rocket panel first: r0 owned and selected, the cheapest locked look offered.
    EXPECT_TRUE(env.Shown("RocketPanel"));
    EXPECT_FALSE(env.Shown("PlayerPanel"));
    EXPECT_EQ(env.Coins(), "150");
    // The price of r1; r2 at 300 is locked too but dearer.
    EXPECT_EQ(env.Price(), "100");
    EXPECT_TRUE(env.Shown("RocketPanel/Rocket0/Selected"));
    EXPECT_TRUE(env.Shown("RocketPanel/Rocket2/Locker"));
    EXPECT_FALSE(env.Shown("RocketPanel/Rocket2/Icon"));
    EXPECT_EQ(env.Previews(), std::vector<std::string>{"Preview_r0"});
    EXPECT_FALSE(env.Shown("Description"));

    env.Tap("RocketPanel/Rocket2");  // locked: nothing
    // Neither opening the store nor tapping a locked look writes a selection. Even r0, framed from
    // the start, is not saved until something is chosen.
    EXPECT_EQ(StoreEnv::Pref("SelectedPlayerID_Rocket"), "absent");

    // One tap pays, unlocks r1, selects it in the game and moves the offer on to r2.
    env.Tap("Buy");
    EXPECT_EQ(Economy::CoinsCount(), 50);
    EXPECT_EQ(env.Coins(), "50");
    EXPECT_EQ(env.rocket->Selected()->ID, "r1");
    EXPECT_EQ(env.Price(), "300");
    EXPECT_FALSE(env.Shown("RocketPanel/Rocket1/Locker"));
    EXPECT_TRUE(env.Shown("RocketPanel/Rocket1/Selected"));
    EXPECT_FALSE(env.Shown("RocketPanel/Rocket0/Selected"));
    EXPECT_EQ(env.Previews(), std::vector<std::string>{"Preview_r1"});
    EXPECT_TRUE(env.Shown("Description"));
    EXPECT_EQ(env.InStore("Description").Get<Text>()->text, "Stripes");

    {
        // The block keeps the capture to this one tap, so the error has to come from the refused
        // purchase.
        LogCapture log;
        env.Tap("Buy");  // 300 for r2 with 50 coins
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Where my popup"));
    }
    EXPECT_EQ(Economy::CoinsCount(), 50);
    EXPECT_TRUE(env.Item("r2")->IsLocked());

    // Choosing an owned look is free. r0 has no description, so the text shown for r1 disappears
    // again.
    env.Tap("RocketPanel/Rocket0");  // owned: chosen again
    EXPECT_EQ(env.rocket->Selected()->ID, "r0");
    EXPECT_TRUE(env.Shown("RocketPanel/Rocket0/Selected"));
    EXPECT_EQ(env.Previews(), std::vector<std::string>{"Preview_r0"});
    EXPECT_FALSE(env.Shown("Description"));

    env.Tap("PlayerTab");
    EXPECT_TRUE(env.Shown("PlayerPanel"));
    EXPECT_FALSE(env.Shown("RocketPanel"));
    // The buy button follows the open panel: its offer is now the player's p1, and r2's 300 no
    // longer matters.
    EXPECT_EQ(env.Price(), "200");
    Economy::SetCoinsCount(200);
    env.Tap("Buy");
    EXPECT_EQ(env.player->Selected()->ID, "p1");
    // With p1 bought the player panel has nothing left to offer, so the price gives way to the
    // text and the button stops taking taps.
    EXPECT_EQ(env.Price(), "Unlocked!");
    EXPECT_FALSE(env.Store()->_buttons.buyButton->interactable);
    // Two purchases, two reports, in order. The refused r2 and the return to r0 leave no trace
    // here.
    EXPECT_EQ(env.UnlockReports(), (std::vector<std::string>{"r1:buy", "p1:buy"}));
}

// The skin is unlocked through its handler and the store is opened afterwards. The store must take
// its frame from what the handler has selected, and treat r1 as owned, so the offer is r2 at 300
// and not r1 at 100.
TEST(StorePopupTest, TheStoreFramesTheLookTheGameShowsAlsoWhenWinsChoseIt) {
    StoreUiEnv env;
    env.rocket->Unlock(SkinsEnv::Skin("r1"), nullptr);  // as a win unlocks it
    StorePopup::Open();
    env.engine->RunFrames(3);
    ASSERT_NE(env.Store(), nullptr);
    EXPECT_TRUE(env.Shown("RocketPanel/Rocket1/Selected"));
    EXPECT_FALSE(env.Shown("RocketPanel/Rocket0/Selected"));
    EXPECT_EQ(env.Price(), "300");
}

// The environment has three rocket items. Two buttons take r0 and r1 and the shortage is logged as
// an error; five take all three, and the last two end up hidden with no item. Too many buttons is
// no error.
TEST(StorePanelTest, APanelFillsTheButtonsItHasAndHidesTheOnesLeftOver) {
    struct Case {
        int buttons, filled;
        bool logs;
    };
    for (const Case& c : {Case{2, 2, true}, Case{3, 3, false}, Case{5, 3, false}}) {
        StoreEnv env;
        GameObject& grid = env.engine->CreateObject("Grid");
        auto& controller = grid.Add<StorePanelController>();
        // Bare buttons with no icon, lock or frame wired; filling them must cope with that.
        for (int i = 0; i < c.buttons; ++i) controller._buttons.push_back(&grid.CreateChild("Item").Add<StoreElementButton>());
        LogCapture log;
        controller.Init(nullptr, env.rocketStore);
        for (int i = 0; i < c.buttons; ++i) {
            const bool filled = i < c.filled;
            EXPECT_EQ(controller._buttons[i]->Container(), filled ? env.Item("r" + std::to_string(i)) : nullptr) << c.buttons << " " << i;
            EXPECT_EQ(controller._buttons[i]->gameObject().activeSelf(), filled) << c.buttons << " " << i;
        }
        EXPECT_EQ(log.Contains(LogLevel::Error, "2 item buttons for 3 items"), c.logs) << c.buttons;
    }
}

}  // namespace

namespace {

// r3 is the cheapest at 10 but opens through progress alone, so it is passed over. r2 and r4 tie
// at 100 and the earlier one wins, even though their lock types differ. Then comes r1 at 300, and
// at the end none, with r3 still locked.
TEST(StorePopupTest, TheBuyButtonOffersTheCheapestLockedLookForCoins) {
    StoreEnv env({{"r0", LockedElement::Rocket, LockType::Crystals, 0, false},
                  {"r1", LockedElement::Rocket, LockType::Crystals, 300, true},
                  {"r2", LockedElement::Rocket, LockType::ADS, 100, true},
                  {"r3", LockedElement::Rocket, LockType::LevelProgressCount, 10, true, "none"},
                  {"r4", LockedElement::Rocket, LockType::Crystals, 100, true, "none"}});
    auto offered = [&] {
        // Asked of the store handler directly, so the choice is tested without opening a popup.
        const UnlockableItemData* item = StorePopup::OfferedItem(*env.rocketStore);
        return item ? item->id : "none";
    };
    EXPECT_EQ(offered(), "r2");  // the first of the two at 100; never one only progress opens
    env.Item("r2")->SetIsLocked(false);
    EXPECT_EQ(offered(), "r4");
    env.Item("r4")->SetIsLocked(false);
    EXPECT_EQ(offered(), "r1");
    env.Item("r1")->SetIsLocked(false);
    EXPECT_EQ(offered(), "none");
}

}  // namespace
