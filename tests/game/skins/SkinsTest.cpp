// Selections of the character's and the rocket's skins: the default selection, stepping
// around the unlocked ones, unlocking with its one announcement, the saved lock texts, the
// looks in the scene and the selectors.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "tests/game/skins/SkinsTestSupport.h"

using namespace skinstest;

namespace {

// Config order differs from levelsToUnlock order on purpose; p2 and p4 tie.
const std::vector<SkinRow> kMixed = {
    {"p3", SkinType::Player, false, 10}, {"p1", SkinType::Player, true, 2},  {"r1", SkinType::Rocket, false, 1},
    {"p2", SkinType::Player, false, 5},  {"p4", SkinType::Player, false, 5},
};

// Skins come out sorted by levelsToUnlock, and a tie keeps the order of the configuration: p1 (2),
// then p2 and p4 (both 5), then p3 (10), although p3 is written first. p1 leads the list but is
// locked, so the default falls to p2, the first one that may be worn.
TEST(SkinHandlerTest, FreshInstallSelectsTheFirstUnlockedSkinOfItsKindInLevelsToUnlockOrder) {
    SkinsEnv env(kMixed);
    int announced = 0;
    SkinsEnv::Skin("p1");  // loads the configuration before any handler exists
    env.StartHandlers();
    // Set after the handlers have started, so the count covers what the reads below cause: asking
    // for lists and selections must not announce anything.
    env.player->SelectedChanged = [&](const UnlockSkinData*) { ++announced; };
    EXPECT_EQ(SkinsEnv::Ids(env.player->Visuals()), (std::vector<std::string>{"p1", "p2", "p4", "p3"}));
    EXPECT_EQ(SkinsEnv::Ids(env.player->AvailableVisuals()), (std::vector<std::string>{"p2", "p4", "p3"}));
    EXPECT_EQ(SkinsEnv::Ids(env.rocket->Visuals()), (std::vector<std::string>{"r1"}));
    ASSERT_NE(env.player->Selected(), nullptr);
    EXPECT_EQ(env.player->Selected()->ID, "p2");
    // The default is written to the preferences at once, not just held in memory, and each kind
    // has a key of its own.
    EXPECT_EQ(Prefs::GetString("Selected_PlayerSkin_ID"), "p2");
    EXPECT_EQ(Prefs::GetString("Selected_RocketSkin_ID"), "r1");
    EXPECT_EQ(announced, 0);

    // p3 is not what the default would give, so finding it after the restart proves that the saved
    // id was read and not chosen afresh.
    env.player->SetSelected(SkinsEnv::Skin("p3"));
    env.Restart();  // the selection survives the run
    env.StartHandlers();
    EXPECT_EQ(env.player->Selected()->ID, "p3");
}

// The unlocked list is A, B, C, with L left out although it sits between A and B. Next from B
// gives C, then wraps to A, then comes back to B; previous from A wraps to C first.
TEST(SkinHandlerTest, StepsThroughTheUnlockedSkinsAroundTheEnds) {
    struct Case {
        std::string stored;  // the saved selection at start
        bool next;
        std::vector<std::string> expected;  // selections after one, two, three steps
    };
    const std::vector<Case> cases = {
        {"B", true, {"C", "A", "B"}},
        {"A", false, {"C", "B", "A"}},
        {"gone", true, {"A", "B", "C"}},   // a saved id naming no skin: next starts at the first
        {"gone", false, {"C", "B", "A"}},  // and previous at the last
        {"L", true, {"A", "B", "C"}},      // a locked skin stored by hand counts as not in the list
    };
    for (const Case& c : cases) {
        SkinsEnv env({{"A", SkinType::Player, false, 1},
                      {"L", SkinType::Player, true, 2},
                      {"B", SkinType::Player, false, 3},
                      {"C", SkinType::Player, false, 4}});
        // Saved before StartHandlers, because the handlers read their selection when they are
        // created; written later it would not be seen.
        Prefs::SetString("Selected_PlayerSkin_ID", c.stored);
        env.StartHandlers();
        // A saved id that names no skin leaves the selection null and is not replaced by the
        // default. A locked skin's id still yields that skin, until the first step moves off it.
        EXPECT_EQ(env.player->Selected() ? env.player->Selected()->ID : "none", c.stored == "gone" ? "none" : c.stored);
        std::vector<std::string> seen;
        // Three steps over three unlocked skins go once round, so a start inside the list is also
        // the end. From L the first next gives A, not its neighbour B, because a start outside the
        // list counts as no position at all.
        for (int i = 0; i < 3; ++i) {
            c.next ? env.player->SetNextSkin() : env.player->SetPreviousSkin();
            seen.push_back(env.player->Selected()->ID);
        }
        EXPECT_EQ(seen, c.expected) << c.stored << (c.next ? " next" : " previous");
        // Steps go to the preferences as well as to memory, so a restart would resume at the last
        // one.
        EXPECT_EQ(Prefs::GetString("Selected_PlayerSkin_ID"), c.expected.back());
    }
}

// One call to Unlock has to change the saved lock, the saved selection, the available list and the
// looks in the scene. The told list records who hears of it and in what order, so a second
// announcement would show up as an extra entry.
TEST(SkinHandlerTest, UnlockStoresSelectsAndAnnouncesOnceHandlerFirstThenObserversInOrder) {
    SkinsEnv env({{"A", SkinType::Player, false, 1}, {"B", SkinType::Player, true, 2}, {"C", SkinType::Player, false, 3}});
    env.StartHandlers();
    std::vector<std::string> told;
    env.player->SelectedChanged = [&](const UnlockSkinData* s) { told.push_back("handler:" + s->ID); };
    // Both looks carry skin B, which is locked at first, so A is the default and both start out
    // hidden.
    auto& hat = env.AddObserver<PlayerSkinObserver>("Hat", "B");
    auto& shirt = env.AddObserver<PlayerSkinObserver>("Shirt", "B");
    hat._onVisualChanged.AddPersistentListener([&] { told.push_back("hat"); });
    shirt._onVisualChanged.AddPersistentListener([&] { told.push_back("shirt"); });
    // The observers take their first state in this frame. Without it, that first state could mix
    // with the notices that Unlock causes below.
    env.engine->Frame();
    EXPECT_TRUE(told.empty());  // the first state is taken quietly

    bool completed = false;
    env.player->Unlock(SkinsEnv::Skin("B"), [&] { completed = true; });
    // The handler's own callback runs before the looks, and the looks follow in the order they
    // were added.
    EXPECT_EQ(told, (std::vector<std::string>{"handler:B", "hat", "shirt"}));
    EXPECT_TRUE(completed);
    EXPECT_EQ(Prefs::GetString("B_locked"), "False");
    EXPECT_EQ(Prefs::GetString("Selected_PlayerSkin_ID"), "B");
    // B takes its place by levelsToUnlock, 2 between 1 and 3, and is not appended at the end.
    EXPECT_EQ(SkinsEnv::Ids(env.player->AvailableVisuals()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(hat.gameObject().activeSelf());
}

// A refused request must leave the selection, the saved id and the listeners as they were. The
// player side has one unlocked skin to fall back on, the rocket side none.
TEST(SkinHandlerTest, LockedSkinsNoSkinAndNothingToStepToChangeNothing) {
    SkinsEnv env({{"A", SkinType::Player, false, 1}, {"B", SkinType::Player, true, 2}, {"R", SkinType::Rocket, true, 1}});
    env.StartHandlers();
    int announced = 0;
    env.player->SelectedChanged = [&](const UnlockSkinData*) { ++announced; };
    env.rocket->SelectedChanged = [&](const UnlockSkinData*) { ++announced; };
    // B exists but is locked, and null names no skin; both requests are dropped and A stays, in
    // memory and in the preferences.
    env.player->SetSelected(SkinsEnv::Skin("B"));
    env.player->SetSelected(nullptr);
    EXPECT_EQ(env.player->Selected()->ID, "A");
    EXPECT_EQ(Prefs::GetString("Selected_PlayerSkin_ID"), "A");

    // Every rocket skin locked: no default selection, and stepping finds nothing to select.
    EXPECT_EQ(env.rocket->Selected(), nullptr);
    // With an empty list there is no first or last skin to wrap to, so both directions have to
    // stop before picking one.
    env.rocket->SetNextSkin();
    env.rocket->SetPreviousSkin();
    EXPECT_EQ(env.rocket->Selected(), nullptr);
    // One counter serves both handlers, so a notice from either of them would break this.
    EXPECT_EQ(announced, 0);
}

// The shared base is tried without a player or rocket handler around it. It has to stay inert
// until SetVisuals gives it a list, and then choose and save as those two do.
TEST(SkinHandlerTest, TheBaseKeepsItsSelectionUnderItsOwnKeyOnceItHasItsList) {
    struct BareHandler : VisualChangeHandlerBase<UnlockSkinData> {
        // Hands the list to SetVisuals from outside, which lets the test decide when the handler
        // gets it.
        void Build(std::vector<const UnlockSkinData*> v) { SetVisuals(std::move(v)); }
    };
    SkinsEnv env({{"A", SkinType::Player, true, 1}, {"B", SkinType::Player, false, 2}});
    auto& h = env.engine->CreateObject("H").Add<BareHandler>();
    h.SetSelected(SkinsEnv::Skin("B"));  // no list yet: nothing happens
    EXPECT_FALSE(Prefs::HasKey("Selected_Visual_ID"));
    EXPECT_EQ(h.Selected(), nullptr);
    h.Build({SkinsEnv::Skin("A"), SkinsEnv::Skin("B")});
    EXPECT_EQ(h.SelectedID(), "B");  // the default: the first one not locked
    h.SetSelected(SkinsEnv::Skin("B"));
    // The base has its own key, apart from the ones the player and rocket handlers use, so a bare
    // handler does not overwrite their saved selections.
    EXPECT_EQ(Prefs::GetString("Selected_Visual_ID"), "B");
    // This compares addresses: the selection is the configuration's own entry, not a copy of it.
    EXPECT_EQ(h.Selected(), SkinsEnv::Skin("B"));
}

// With nothing saved, the start lock decides. A saved "True" or "False" wins over it, and the rows
// set the start lock to the opposite so that the answer can't come from there. Other text falls
// back to the start lock and warns: "yes" on a skin locked at start reads as locked.
TEST(UnlockSkinDataTest, LockTextsFromTheSaves) {
    struct Case {
        bool lockedAtStart;
        const char* stored;  // null: nothing stored
        bool expected;
        bool warns;
    };
    const Case cases[] = {
        {true, nullptr, true, false}, {false, nullptr, false, false}, {false, "True", true, false},
        {true, "False", false, false}, {true, "yes", true, true},      {false, "", false, true},
    };
    for (const Case& c : cases) {
        SkinsEnv env({{"hat", SkinType::Player, c.lockedAtStart, 1}});
        // Null leaves the key out altogether, which is the quiet case; a stored text that can't be
        // read is the one that warns.
        if (c.stored) Prefs::SetString("hat_locked", c.stored);
        LogCapture log;
        EXPECT_EQ(SkinsEnv::Skin("hat")->IsLocked(), c.expected) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(log.Contains(LogLevel::Warning, "\"hat_locked\""), c.warns) << (c.stored ? c.stored : "(none)");
    }
    SkinsEnv env({{"hat", SkinType::Player, true, 1}});
    // The lock is saved as text and the progress as an integer, under keys that contain the skin's
    // id.
    SkinsEnv::Skin("hat")->SetIsLocked(false);
    EXPECT_EQ(Prefs::GetString("hat_locked"), "False");
    SkinsEnv::Skin("hat")->SetProgress(3);
    // Called on the type and not on a skin: the id in progress has one key for all skins, so a new
    // one replaces the last.
    UnlockSkinData::SetCurrentSelectedID("hat");
    EXPECT_EQ(Prefs::GetInt("PROGRESS_SELECTED_hat"), 3);
    EXPECT_EQ(Prefs::GetString("STATIC_Selected_ID_InProgress"), "hat");
}

// Observers register with the handler of their own kind, and that handler tells them of changes.
// The test follows them from their first frame through a change to the destruction of one look.
TEST(SkinObserverTest, EachLookShowsItselfExactlyWhileItsSkinIsSelected) {
    SkinsEnv env({{"A", SkinType::Player, false, 1}, {"B", SkinType::Player, false, 2}, {"R", SkinType::Rocket, false, 1}});
    env.StartHandlers();
    auto& a = env.AddObserver<PlayerSkinObserver>("A", "A");
    auto& b = env.AddObserver<PlayerSkinObserver>("B", "B");
    auto& r = env.AddObserver<RocketSkinObserver>("R", "R");
    // This observer gets no look. It still counts among the player's three, but matches no
    // selection and so hides.
    auto& bare = env.engine->CreateObject("NoLook").Add<PlayerSkinObserver>();
    EXPECT_EQ(env.player->ObserversCount(), 3);
    EXPECT_EQ(env.rocket->ObserversCount(), 1);
    env.engine->Frame();  // before any change, the selected look is shown and the others hide
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_TRUE(r.gameObject().activeSelf());
    EXPECT_FALSE(bare.gameObject().activeSelf());

    // A to B. The looks are checked with no frame in between, so they must switch inside this
    // call.
    env.player->SetNextSkin();
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_TRUE(b.gameObject().activeSelf());
    EXPECT_TRUE(r.gameObject().activeSelf());  // the other kind is not told

    Destroy(b.gameObject());
    // The frame lets the destruction finish before counting: a and the one without a look remain.
    env.engine->Frame();
    EXPECT_EQ(env.player->ObserversCount(), 2);
    // From B, the second of two, next wraps to A. The handler must not reach for the destroyed
    // look on the way.
    env.player->SetNextSkin();  // told only those still alive
    EXPECT_TRUE(a.gameObject().activeSelf());
}

// Stepping makes sense with at least two unlocked skins, so one hides the buttons. The player's
// selector also wants an observer in the scene; the rocket's does not, since no case adds a rocket
// look and its buttons still show.
TEST(SkinSelectorTest, HidesWithNothingToChooseAndShowsTheSteppedSkinsIcon) {
    struct Case {
        int unlockedPlayers, unlockedRockets;
        bool playerObserver;
        bool playerShown, rocketShown;
    };
    const Case cases[] = {
        {2, 2, true, true, true},
        {1, 1, true, false, false},
        {2, 2, false, false, true},  // no look in the scene to show the choice on
    };
    for (const Case& c : cases) {
        // The first skin of each kind is always unlocked; the second is locked when the count is
        // below 2.
        SkinsEnv env({{"p1", SkinType::Player, false, 1}, {"p2", SkinType::Player, c.unlockedPlayers < 2, 2},
                      {"r1", SkinType::Rocket, false, 1}, {"r2", SkinType::Rocket, c.unlockedRockets < 2, 2}});
        env.StartHandlers();
        if (c.playerObserver) env.AddObserver<PlayerSkinObserver>("Look", "p1");
        // Generic because the two selectors are different types. It returns the shared root so
        // that the test can ask later whether the buttons are shown.
        auto makeSelector = [&](auto* selector) {
            auto root = std::make_shared<TransformRoot>();
            root->_root = &selector->gameObject().CreateChild("Buttons").transform();
            selector->_root = root;
            // The selector's type depends on the lambda's auto parameter, so the compiler needs
            // the word template before Add to read it as a template call.
            selector->_icon = &selector->gameObject().CreateChild("Icon").template Add<Image>();
            return root;
        };
        auto playerRoot = makeSelector(&env.engine->CreateObject("PlayerSelector").Add<PlayerSkinSelectorUI>());
        auto rocketRoot = makeSelector(&env.engine->CreateObject("RocketSelector").Add<RocketSkinSelectorUI>());
        // Showing or hiding is settled by the time a frame has run, so looks and roots must be in
        // place before it.
        env.engine->Frame();
        EXPECT_EQ(playerRoot->IsActive(), c.playerShown) << c.unlockedPlayers << c.playerObserver;
        EXPECT_EQ(rocketRoot->IsActive(), c.rocketShown) << c.unlockedRockets;
    }

    SkinsEnv env({{"r1", SkinType::Rocket, false, 1}, {"r2", SkinType::Rocket, false, 2}});
    env.StartHandlers();
    auto icon = Sprite::Shape({}, "r2_icon");
    // The name matches the sprite that SkinsEnv writes for r2, its id plus "_icon". The background
    // "r2_back" is left unregistered on purpose.
    SkinPictures::Register("r2_icon", [icon] { return icon; });
    auto& selector = env.engine->CreateObject("RocketSelector").Add<RocketSkinSelectorUI>();
    selector._icon = &env.engine->CreateObject("Icon").Add<Image>();
    LogCapture log;
    // r1 is the default, so one step lands on r2 and the icon must change in the same call, with
    // no frame run.
    selector.SetNextSkin();
    EXPECT_EQ(env.rocket->Selected()->ID, "r2");
    EXPECT_EQ(selector._icon->sprite, icon);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "r2_back"));  // a picture nobody painted is named
}

}  // namespace
