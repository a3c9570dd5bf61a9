// Theme progress: the theme search with its relocking, the themes stepped through by wins and
// cycling, kept over a restart, and each theme listed once however often the scene loads.
#include <gtest/gtest.h>

#include "tests/game/skins/StoreTestSupport.h"

using namespace storetest;

namespace {

struct ThemesEnv : gametest::GameEnv {
    std::vector<std::unique_ptr<StoreVisualData>> themes;

    explicit ThemesEnv(const std::vector<ItemRow>& rows) {
        for (const ItemRow& r : rows) themes.push_back(MakeItem<StoreVisualData>(r));
    }
    // The game scene's theme handler, as its builder makes it: themes given before it starts.
    VisualHandler& LoadScene() {
        GameObject& go = engine->CreateObject("Themes");
        go.SetActive(false);
        auto& handler = go.Add<VisualHandler>();
        for (const auto& t : themes) handler._themes.push_back(t.get());
        go.SetActive(true);
        return handler;
    }
    void RestartGame() {
        engine.reset();
        EngineOptions o;
        o.dataDir = dir.string();
        engine = std::make_unique<Engine>(o);
        LoadScene();
    }
    static std::string Id(const UnlockableItemData* item) { return item ? item->id : "none"; }
};

ItemRow Theme(const std::string& id, bool locked, int steps = 2) {
    return {id, LockedElement::Player, LockType::LevelProgressCountNotStore, steps, locked};
}

TEST(ThemeProgressTest, WithEveryThemeDoneTheSearchRelocksEveryThemeAndStartsOver) {
    ThemesEnv env({Theme("a", false), Theme("b", false), Theme("c", false)});
    env.LoadScene();
    env.themes[1]->SetProgress(2);
    env.themes[2]->SetProgress(1);
    EXPECT_EQ(ThemesEnv::Id(StoreBaseHandler::GetContainerInJobOpener()), "a");
    for (int i : {0, 1, 2}) {
        EXPECT_TRUE(env.themes[i]->IsLocked()) << i;
        EXPECT_EQ(env.themes[i]->Progress(), 0) << i;
    }
    // The last one is shown while the first is worked towards.
    EXPECT_EQ(ThemesEnv::Id(StoreBaseHandler::GetCurrentContainerInJobOpener()), "c");
}

TEST(ThemeProgressTest, WinsStepThroughTheThemesAndCycleAndTheShownOneSurvivesARestart) {
    ThemesEnv env({Theme("a", false), Theme("b", true), Theme("c", true)});
    env.LoadScene();
    // The theme shown after 0, 1, 2, ... won levels, two wins a theme, every theme in every round.
    const char* shown[] = {"a", "a", "b", "b", "c", "c", "a", "a", "b", "b", "c", "c", "a"};
    for (int wins = 0; wins < 13; ++wins) {
        EXPECT_EQ(ThemesEnv::Id(StoreBaseHandler::GetCurrentContainerInJobOpener()), shown[wins]) << wins;
        int ended = 0;
        StoreBaseHandler::CheckProgress([&] { ++ended; });
        EXPECT_EQ(ended, 1);
        if (wins == 3 || wins == 8) env.RestartGame();
    }
}

TEST(ThemeProgressTest, AnItemInProgressForTheStoreHoldsTheThemesBack) {
    ThemesEnv env({Theme("a", false), Theme("b", true)});
    env.LoadScene();
    auto gift = MakeItem<StoreVisualData>({"gift", LockedElement::Player, LockType::LevelProgressCount, 3, true});
    StoreBaseHandler::InJobContainers().push_back(gift.get());
    StoreBaseHandler::CheckProgress([] { ADD_FAILURE() << "nothing advanced"; });
    EXPECT_EQ(env.themes[1]->Progress(), 0);
}

TEST(ThemeProgressTest, EachSceneLoadListsTheThemesOnce) {
    ThemesEnv env({Theme("a", false), Theme("b", true), Theme("c", true)});
    for (int load = 0; load < 3; ++load) env.LoadScene();
    std::vector<std::string> listed;
    for (const UnlockableItemData* t : StoreBaseHandler::InJobContainersVisuals()) listed.push_back(t->id);
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "b", "c"}));
}

struct ThemeFollower : VisualObserverBase {
    std::vector<std::string> told;
    void OnVisualChanged(const StoreVisualData* data) override { told.push_back(data ? data->id : "none"); }
};

TEST(ThemeHandlerTest, SelectingAThemeTellsTheObserversInOrder) {
    ThemesEnv env({Theme("a", false), Theme("b", false)});
    VisualHandler& handler = env.LoadScene();
    auto& first = env.engine->CreateObject("First").Add<ThemeFollower>();
    auto& second = env.engine->CreateObject("Second").Add<ThemeFollower>();
    int updated = 0;
    auto connection = handler.Updated.Subscribe([&] { ++updated; });
    EXPECT_EQ(ThemesEnv::Id(handler.CurrentTheme()), "a");
    handler.SetCurrentAsID("b");
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(first.told, std::vector<std::string>{"b"});
    EXPECT_EQ(second.told, std::vector<std::string>{"b"});
    EXPECT_EQ(handler._currentThemeChached, env.themes[1].get());
}

// The themes' kind is the character panel's ("Player"); their selection has a key of its own,
// so neither selection overwrites the other.
TEST(ThemeHandlerTest, TheThemeSelectionIsKeptApartFromTheCharacterStoreSelection) {
    ThemesEnv env({Theme("a", false), Theme("b", false)});
    VisualHandler& handler = env.LoadScene();
    Prefs::SetString("SelectedPlayerID_Player", "b");  // as the character panel stores its item
    EXPECT_EQ(ThemesEnv::Id(handler.CurrentTheme()), "a");
    handler.SetCurrentAsID("b");
    handler.SetCurrentAsID("a");
    EXPECT_EQ(Prefs::GetString("SelectedPlayerID_Theme"), "a");
    EXPECT_EQ(Prefs::GetString("SelectedPlayerID_Player"), "b");
}

// The scene's handler shows the theme of the progress from its first frame and after each step.
TEST(ThemeHandlerTest, TheHandlerShowsTheThemeTheProgressGivesFromItsFirstFrameOn) {
    ThemesEnv env({Theme("a", false), Theme("b", true), Theme("c", true)});
    env.themes[1]->SetProgress(1);
    VisualHandler& handler = env.LoadScene();
    auto& follower = env.engine->CreateObject("Follower").Add<ThemeFollower>();
    env.engine->Frame();
    EXPECT_EQ(follower.told, std::vector<std::string>{"a"});
    for (int win = 0; win < 3; ++win) StoreBaseHandler::CheckProgress([] { VisualHandler::ShowThemeInProgress(); });
    EXPECT_EQ(follower.told, (std::vector<std::string>{"a", "b", "b", "c"}));
    EXPECT_EQ(ThemesEnv::Id(handler.CurrentTheme()), "c");
}

}  // namespace
