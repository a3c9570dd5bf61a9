// The tutorial as a new player meets it: on a tutorial level, once PLAY has started it, its
// prompt fades in over the level and pauses the game; the first touch of the level resumes the
// game and takes it away. The levels after the tutorial ones show none.
#include <fstream>

#include "content/TutorialContent.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/Tutorial.h"
#include "tests/game/boot/BootTestSupport.h"

using namespace boottest;
using namespace game;

namespace {

fs::path TutorialAssets(const fs::path& dir) {
    const fs::path root = LevelEnv::Assets(dir);
    std::ofstream(root / "Levels/T.json") << R"({"$type": "LevelInfo", "isTutorial": true})";
    std::ofstream(root / "Configs/LevelsConfig.json")
        << R"({"$type": "LevelsConfig", "main": ["Levels/A", "Levels/B"], "tutorial": ["Levels/T"]})";
    return root;
}

struct TutorialEnv : ContentEnv, LevelObjects {
    content::ScreenInterface hud;
    TutorialEnv() : ContentEnv(&TutorialAssets) {
        engine->RegisterScene(1, "Game", [this](Scene& s) {
            hud = content::BuildScreenInterface(s);
            content::BuildTutorialPlacer(hud.popupsParent->transform());
            static_cast<LevelObjects&>(*this) = BuildLevelObjects(s);
        });
        engine->LoadSceneNow(1);
    }
    void PressPlay() {
        Frames(30);
        GameObject* play = InTopPopup("Window/Card/PlayButton");
        ASSERT_NE(play, nullptr);
        TapOn(*play);
    }
    Tutorial* Shown() { return FindObjectOfType<Tutorial>(); }
};

}  // namespace

TEST(TutorialContentTest, ShownAfterPlayOnTutorialLevelsOnlyPausingUntilTheFirstTouch) {
    TutorialEnv g;
    g.PressPlay();
    EXPECT_EQ(g.Shown(), nullptr) << "not before the level has started";
    g.Frames(20);  // the start popup closes and the level starts
    ASSERT_TRUE(g.events->IsStarted);
    Tutorial* tutorial = g.Shown();
    ASSERT_NE(tutorial, nullptr);
    CanvasGroup* prompt = tutorial->_controlPrompts.at(0).panel.Get();
    g.Frames(30);
    EXPECT_TRUE(tutorial->IsStarted());
    EXPECT_FLOAT_EQ(prompt->alpha, 1.f);
    EXPECT_TRUE(g.events->IsPaused);
    g.Tap({540.f, 900.f});
    EXPECT_FALSE(g.events->IsPaused);
    g.Frames(30);
    EXPECT_EQ(g.Shown(), nullptr);

    g.logic->NextLevel();  // on to the first main level
    g.PressPlay();
    g.Frames(50);
    ASSERT_TRUE(g.events->IsStarted);
    EXPECT_EQ(g.Shown(), nullptr);
    EXPECT_FALSE(g.events->IsPaused);
}
