// The boot path with the game's own content: the terms on the very first start, the game
// scene loading behind the bar once they are accepted, later starts going straight to
// loading, and a reload of the boot scene doing the same.
#include <algorithm>

#include "content/PopupContent.h"
#include "content/BootContent.h"
#include "content/Scenes.h"
#include "engine/ui/CanvasGroup.h"
#include "game/game_flow/BootLoader.h"
#include "game/sound/SoundSystem.h"
#include "game/services/VantrelIntegration.h"
#include "tests/game/boot/BootTestSupport.h"

using namespace boottest;
using namespace game;

namespace {

struct BootEnv : ContentEnv {
    BootEnv() { engine->LoadSceneNow(0); }
    LicensePopup* Terms() {
        return GameScreen::Instance ? dynamic_cast<LicensePopup*>(GameScreen::Instance->TopPopup()) : nullptr;
    }
    GameObject* TermsButton(std::string_view name) { return InTopPopup(std::string("Window/Card/") + std::string(name)); }
    // Frames until the game scene is active; how many it took, or -1 if it never came.
    int FramesUntilGameScene(int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (Active().buildIndex() == 1) return i;
        }
        return -1;
    }
};

TEST(BootLoaderTest, FirstStartShowsTheTermsOnceAndAcceptingLoadsTheGameBehindTheBar) {
    BootEnv g;
    g.Frames(40);
    ASSERT_NE(g.Terms(), nullptr);
    EXPECT_EQ(GameScreen::Instance->OpenCount(), 1u);
    EXPECT_EQ(g.Active().buildIndex(), 0);
    ASSERT_NE(MainLoader::Instance, nullptr);
    EXPECT_FALSE(MainLoader::Instance->IsLoading());
    EXPECT_EQ(MainLoader::Instance->fillBar->fillAmount, 0.f);
    EXPECT_EQ(MainLoader::Instance->percents.at(0)->text, "0%");

    // Only Accept closes it: a tap on the dimmed area does nothing.
    g.Tap({540.f, 1880.f});
    g.Frames(30);
    EXPECT_NE(g.Terms(), nullptr);
    EXPECT_EQ(g.Active().buildIndex(), 0);
    EXPECT_FALSE(Prefs::HasKey("LicenseAccept"));

    g.TapOn(*g.TermsButton("AcceptButton"));
    EXPECT_EQ(Prefs::GetInt("LicenseAccept", 0), 1);
    // The card shrinks away, then the game loads: the boot screen stays up until it is ready.
    const int frames = g.FramesUntilGameScene(60);
    ASSERT_GT(frames, 0) << "the game scene never came";
    EXPECT_GT(frames, 3);
    EXPECT_EQ(MainLoader::Instance, nullptr);  // gone with the boot scene
    EXPECT_EQ(GameScreen::Instance->gameObject().scene()->buildIndex(), 1);
}

TEST(BootLoaderTest, LaterStartsSkipTheTermsAndLoadAtOnce) {
    BootEnv g;
    Prefs::SetInt("LicenseAccept", 1);
    g.engine->LoadSceneNow(0);  // a start with the consent stored
    int frames = 0;
    for (; frames < 10 && g.Active().buildIndex() == 0; ++frames) {
        g.Frames(1);
        if (g.Active().buildIndex() == 0) {
            EXPECT_EQ(GameScreen::Instance->OpenCount(), 0u) << "frame " << frames;
        }
    }
    EXPECT_EQ(g.Active().buildIndex(), 1);
    // The load starts in the first frame: its build steps, one a frame, and a frame of the full
    // bar are all the wait.
    EXPECT_LE(frames, static_cast<int>(content::GameSceneSteps().size()) + 3);
}

// The bar stays out of sight while the terms are up, then follows the load as it goes: it
// grows frame by frame through values short of full, never falls back, and is full in a drawn
// frame before the game scene comes.
TEST(BootLoaderTest, TheBarShowsOnlyOnceLoadingAndFollowsTheLoadToFull) {
    BootEnv g;
    g.Frames(40);
    ASSERT_NE(g.Terms(), nullptr);
    GameObject* group = g.Active().Find("BootCanvas/LoadingGroup");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Get<CanvasGroup>()->alpha, 0.f) << "the bar peeks out under the terms";
    Ref<Image> bar(MainLoader::Instance->fillBar.Get());
    g.TapOn(*g.TermsButton("AcceptButton"));
    std::vector<float> shown;
    for (int i = 0; i < 60 && g.Active().buildIndex() == 0; ++i) {
        g.Frames(1);
        if (g.Active().buildIndex() == 0 && MainLoader::Instance->IsLoading()) {
            EXPECT_EQ(group->Get<CanvasGroup>()->alpha, 1.f);
            shown.push_back(bar->fillAmount);
        }
    }
    ASSERT_EQ(g.Active().buildIndex(), 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 1.f);
    const auto partial = std::count_if(shown.begin(), shown.end(), [](float f) { return f > 0.f && f < 0.95f; });
    EXPECT_GE(partial, 3) << "the bar jumps instead of following the load";
}

TEST(BootLoaderTest, ExitQuitsWithoutConsentAndTheLinkOpensTheTermsPage) {
    LogCapture log;
    BootEnv g;
    g.Frames(40);
    ASSERT_NE(g.Terms(), nullptr);
    EXPECT_EQ(g.Terms()->URL, content::kTermsOfUseUrl);
    g.TapOn(*g.TermsButton("TermsButton"));
    EXPECT_TRUE(log.Contains(std::string("would open ") + content::kTermsOfUseUrl));
    EXPECT_NE(g.Terms(), nullptr);  // reading the terms keeps the popup open
    EXPECT_FALSE(g.engine->quitRequested());
    g.TapOn(*g.TermsButton("ExitButton"));
    EXPECT_TRUE(g.engine->quitRequested());
    EXPECT_FALSE(Prefs::HasKey("LicenseAccept"));
}

TEST(BootLoaderTest, ReloadingTheBootSceneGoesStraightBackToTheGame) {
    BootEnv g;
    Prefs::SetInt("LicenseAccept", 1);
    g.engine->LoadSceneNow(0);
    ASSERT_GT(g.FramesUntilGameScene(10), 0);
    g.Frames(10);
    for (int reload = 0; reload < 2; ++reload) {
        g.engine->LoadScene(0);  // as the developer tools do
        g.Frames(1);
        EXPECT_EQ(g.Active().buildIndex(), 0);
        ASSERT_GT(g.FramesUntilGameScene(10), 0) << "reload " << reload;
        EXPECT_EQ(GameScreen::Instance->OpenCount(), 0u);
        // The objects that live for the run are not made again.
        EXPECT_EQ(g.engine->PersistentScene().FindObjectsOfType<SoundSystem>().size(), 1u);
        EXPECT_EQ(g.engine->PersistentScene().FindObjectsOfType<VantrelIntegration>().size(), 1u);
    }
}

// The boot screen's texts read on its sky, light at the bottom, and the terms on their card.
TEST(BootLoaderTest, EveryTextOfTheBootScreenReadsOnItsBackground) {
    BootEnv g;
    g.Frames(40);
    ASSERT_NE(g.Terms(), nullptr);
    for (const Color& sky : {content::kBootSkyTop, content::kBootSkyBottom})
        ExpectReadable(ReadTexts(*g.Active().Find("BootCanvas"), sky));
}

struct PercentCase {
    float progress;
    const char* text;
};

TEST(BootLoaderTest, TheProgressShowsOnTheBarAndInEveryPercentageText) {
    for (const PercentCase& c : {PercentCase{0.f, "0%"}, PercentCase{0.45f, "45%"}, PercentCase{0.456f, "46%"},
                                 PercentCase{0.004f, "0%"}, PercentCase{0.9f, "90%"}, PercentCase{1.f, "100%"}}) {
        EXPECT_EQ(MainLoader::PercentText(c.progress), c.text) << c.progress;
    }
    gametest::GameEnv env;
    GameObject& go = env.engine->CreateObject("Loader");
    auto& bar = go.CreateChild("Bar").Add<Image>();
    auto& a = go.CreateChild("A").Add<Text>();
    auto& b = go.CreateChild("B").Add<Text>();
    auto& loader = go.Add<MainLoader>();
    loader.fillBar = &bar;
    loader.percents = {&a, &b};
    loader.ShowProgress(0.456f);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.456f);
    EXPECT_EQ(a.text, "46%");
    EXPECT_EQ(b.text, "46%");
}

}  // namespace
