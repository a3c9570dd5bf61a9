// The shipped store as a finger meets it: opened by the bag on the start and on the win popup,
// its tabs, item tiles and buy button pressed where they are drawn. What a purchase stores is
// what the skins keep: the item's own keys and the skin record's, and the buy report.
#include <fstream>

#include "content/SkinContent.h"
#include "content/StoreContent.h"
#include "game/game_flow/Progress.h"
#include "game/services/VantrelIntegration.h"
#include "game/skins/SkinHandlers.h"
#include "game/skins/StorePopup.h"
#include "tests/game/boot/BootTestSupport.h"

using namespace boottest;
using namespace game;

namespace {

// The level's small game scene with what the store needs of the game scene: the publisher's
// integration, the skin handlers and the store's, as the game scene's builder makes them.
struct StoreLevelEnv : LevelEnv {
    StoreLevelEnv() {
        content::RegisterSkinPictures();
        Active().Create("Services").Add<VantrelIntegration>();
        GameObject& skins = Active().Create("Skins");
        skins.Add<PlayerSkinHandler>();
        skins.Add<RocketSkinHandler>();
        content::AddStoreHandlers(skins);
    }
    StorePopup* Store() { return dynamic_cast<StorePopup*>(Top()); }
    void Tap(const std::string& path) {
        GameObject* element = InTopPopup("Window/Card/" + path);
        ASSERT_NE(element, nullptr) << path;
        TapOn(*element);
    }
    bool Shown(const std::string& path) {
        GameObject* element = InTopPopup("Window/Card/" + path);
        return element && element->activeInHierarchy();
    }
    std::string BuyLabel() { return InTopPopup("Window/Card/BuyButton/Label")->Get<Text>()->text; }
    std::string Coins() { return InTopPopup("Window/Card/Coins/Value")->Get<Text>()->text; }
    std::string Preview() {
        for (Transform* child : InTopPopup("Window/Card/Preview/Visualizer")->transform().children())
            if (!child->gameObject().IsDestroying()) return child->gameObject().name;
        return "none";
    }
    static std::string Pref(const std::string& key) { return Prefs::HasKey(key) ? Prefs::GetString(key) : "absent"; }
    int BuyReports() const {
        int n = 0;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            n += line.find("\"content_id\":\"RocketCandy\"") != std::string::npos && line.find("\"buy\"") != std::string::npos;
        return n;
    }
};

TEST(StoreContentTest, TheStoreSellsARocketLookThroughItsButtonsAndTooFewCoinsBuyNothing) {
    StoreLevelEnv g;
    Economy::SetCoinsCount(250);
    g.Settle();
    g.Press(content::kStoreButtonName);
    g.Settle();
    ASSERT_NE(g.Store(), nullptr);
    // The passengers first: the look worn, framed, turning in the preview; the cheapest
    // locked one offered.
    EXPECT_EQ(g.Coins(), "250");
    EXPECT_TRUE(g.Shown("Looks/PassengersPanel/Item0/Selected"));
    EXPECT_TRUE(g.Shown("Looks/PassengersPanel/Item1/Locker"));
    EXPECT_TRUE(g.Shown("Looks/PassengersPanel/Item1/Offer"));
    EXPECT_EQ(g.Preview(), content::StorePreviewName("PassengerCasual"));
    EXPECT_EQ(g.BuyLabel(), "150");
    ExpectReadable(ReadTexts(g.Store()->gameObject(), Color::Hex(0x5a6070)));  // prices, names, tabs

    g.Tap("Looks/PassengersPanel/Item2");  // locked: nothing but a shake of its lock
    EXPECT_EQ(g.Pref("Selected_PlayerSkin_ID"), "PassengerCasual");
    EXPECT_NE(g.InTopPopup("Window/Card/Looks/PassengersPanel/Item2/Locker/Lock")->transform().localEulerAngles().z, 0.f);

    g.Tap(content::kStoreTabNames[1]);
    EXPECT_FALSE(g.Shown("Looks/PassengersPanel"));
    EXPECT_TRUE(g.Shown("Looks/RocketsPanel"));
    EXPECT_EQ(g.BuyLabel(), "200");
    g.Tap(content::kStoreBuyButtonName);
    EXPECT_EQ(Economy::CoinsCount(), 50);
    EXPECT_EQ(g.Coins(), "50");
    for (auto [key, value] : {std::pair{"Rocket_locked_RocketCandy", "False"}, {"SelectedPlayerID_Rocket", "RocketCandy"},
                              {"RocketCandy_locked", "False"}, {"Selected_RocketSkin_ID", "RocketCandy"}})
        EXPECT_EQ(g.Pref(key), value) << key;
    EXPECT_EQ(RocketSkinHandler::Instance->Selected()->ID, "RocketCandy");
    EXPECT_EQ(g.BuyReports(), 1);
    EXPECT_TRUE(g.Shown("Looks/RocketsPanel/Item1/Selected"));
    EXPECT_FALSE(g.Shown("Looks/RocketsPanel/Item1/Locker"));
    EXPECT_EQ(g.Preview(), content::StorePreviewName("RocketCandy"));
    EXPECT_EQ(g.BuyLabel(), "350");

    // 350 for the next one with 50 coins: nothing is bought.
    g.Tap(content::kStoreBuyButtonName);
    EXPECT_EQ(Economy::CoinsCount(), 50);
    EXPECT_EQ(g.Pref("Rocket_locked_RocketComet"), "absent");
    EXPECT_EQ(g.Pref("Selected_RocketSkin_ID"), "RocketCandy");

    g.Tap("Looks/RocketsPanel/Item0");  // owned: worn again
    EXPECT_EQ(g.Pref("Selected_RocketSkin_ID"), "RocketClassic");
    EXPECT_EQ(g.Preview(), content::StorePreviewName("RocketClassic"));

    g.Tap(content::kStoreCloseButtonName);
    g.Settle();
    EXPECT_NE(dynamic_cast<StartGamePopup*>(g.Top()), nullptr);
    EXPECT_FALSE(g.events->IsStarted);  // the level still waits for PLAY
}

TEST(StoreContentTest, TheWinPopupsBagOpensTheStoreAboveItAndClosingItGoesBack) {
    StoreLevelEnv g;
    g.StartLevel();
    g.logic->LevelWin();
    g.Frames(3 * 60 + 2);
    g.Settle();
    ASSERT_NE(dynamic_cast<WinPopup*>(g.Top()), nullptr);
    g.Press(content::kStoreButtonName);
    g.Settle();
    ASSERT_NE(g.Store(), nullptr);
    EXPECT_EQ(g.OpenCount(), 2u);
    g.Tap(content::kStoreCloseButtonName);
    g.Settle();
    EXPECT_NE(dynamic_cast<WinPopup*>(g.Top()), nullptr);
}

}  // namespace
