/*
 * Opens and closes popups through a real GameScreen, with templates built in code and a popup list
 * written to disk as JSON. A request is carried out on a later frame: the popup and the panel
 * behind it are created, the caller's callback receives the popup, and only then does the popup
 * start. Closing takes away the popup's entry and panel and runs the close callback. The test
 * popups report their hooks through one global log pointer, so only one ScreenEnv may be alive at
 * a time. The last two tests cover the root providers, where a fade or timer can be overtaken by a
 * newer call or by the popup's end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/game_flow/Configs.h"
#include "game/ui/Popup.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
// Points at the log of the living ScreenEnv and is null otherwise. The popup hooks write through
// it unchecked, so a TestPopup may awake or start only while a ScreenEnv exists.
std::vector<std::string>* g_log = nullptr;

// Each entry is prefixed with the object's name, so the log shows which popup ran a hook as well
// as the order.
struct TestPopup : Popup {
    void OnAwake() override { g_log->push_back(gameObject().name + ".awake"); }
    void OnStart() override { g_log->push_back(gameObject().name + ".start"); }
};
// A Popup that is not a TestPopup, for asking the screen for a template whose component has the
// wrong type.
struct OtherPopup : Popup {
    void OnAwake() override {}
    void OnStart() override {}
};

struct ScreenEnv : gametest::GameEnv {
    std::vector<std::string> log;
    GameScreen* screen = nullptr;
    // Can be built from dir here because the base class, which holds it, is constructed before
    // this member.
    std::filesystem::path root = dir / "assets";
    ScreenEnv() {
        g_log = &log;
        std::filesystem::create_directories(root / "Configs");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before anything loads it.
        std::ofstream(root / "Configs/PopupsConfig.json")
            << R"({"$type": "PopupsConfig", "Popups": ["WinPopup", "LosePopup", "FadePopup", "Other"]})";
        // The resource root and cache are shared by the whole process, so each environment sets
        // its own root and drops what an earlier test loaded.
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
        for (const char* name : {"WinPopup", "LosePopup"})
            engine->RegisterTemplate(name, [](GameObject& r) {
                auto& p = r.Add<TestPopup>();
                auto tr = std::make_shared<TransformRoot>();
                tr->_root = &r.CreateChild("Content").transform();
                p._root = tr;
            });
        engine->RegisterTemplate("FadePopup", [](GameObject& r) {
            auto& p = r.Add<TestPopup>();
            GameObject& content = r.CreateChild("Content");
            auto& group = content.Add<CanvasGroup>();
            content.SetActive(false);
            auto cg = std::make_shared<CanvasGroupRoot>();
            cg->_canvasGroup = &group;
            p._root = cg;
        });
        engine->RegisterTemplate("Other", [](GameObject& r) { r.Add<OtherPopup>(); });
        screen = &engine->CreateObject("Screen").Add<GameScreen>();
    }
    ~ScreenEnv() {
        Resources::Clear();
        // The log is a member and dies with this object, so the global pointer must not outlive
        // it.
        g_log = nullptr;
    }
};
}  // namespace

TEST(PopupTest, OpensOneFrameLaterAndHandsItsDataBeforeStarting) {
    ScreenEnv s;
    bool closed = false;
    s.screen->OpenPopup<TestPopup>(
        "WinPopup", [&](TestPopup* p) { s.log.push_back(p->gameObject().name + ".opened"); }, [&] { closed = true; }, false,
        false, false);
    // Nothing may happen inside the call itself: neither a hook nor the callback has run, and the
    // popup is not counted yet.
    EXPECT_TRUE(s.log.empty());
    EXPECT_EQ(s.screen->OpenCount(), 0u);
    s.engine->Frame();
    EXPECT_EQ(s.screen->OpenCount(), 1u);
    s.engine->Frame();
    EXPECT_EQ(s.log, (std::vector<std::string>{"WinPopup.awake", "WinPopup.opened", "WinPopup.start"}));
    s.screen->TopPopup()->Close();
    s.engine->Frame();
    EXPECT_TRUE(closed);
    EXPECT_EQ(s.screen->OpenCount(), 0u);
}

// One name is not in the configuration at all; the other is configured and has a template, but
// with another popup type. Both must end alike, and the close callback must still run exactly
// once, so that a caller waiting for it can go on.
TEST(PopupTest, AMissingOrMistypedPopupLogsAndCallsTheCloseCallback) {
    for (const char* name : {"NoSuchPopup", "Other"}) {
        ScreenEnv s;
        LogCapture log;
        int closed = 0;
        s.screen->OpenPopup<TestPopup>(name, nullptr, [&] { ++closed; }, false, false, false);
        s.engine->RunFrames(2);
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Popup not found ") + name)) << name;
        EXPECT_EQ(closed, 1) << name;
        EXPECT_EQ(s.screen->OpenCount(), 0u) << name;
        EXPECT_EQ(s.engine->ActiveScene().Find("Panel"), nullptr) << name;  // no panel left behind
    }
}

TEST(PopupTest, ClosingTheOlderPopupTakesItsOwnEntryAndPanel) {
    ScreenEnv s;
    s.screen->OpenPopup<TestPopup>("WinPopup", false, nullptr);
    s.screen->OpenPopup<TestPopup>("LosePopup", false, nullptr);
    s.engine->RunFrames(2);
    ASSERT_EQ(s.screen->OpenCount(), 2u);
    Popup* lose = s.screen->TopPopup();
    // The older popup is looked up by its path, since the screen only hands out the top one.
    auto* win = s.engine->ActiveScene().Find("Screen/WinPopup")->Get<Popup>();
    win->Close();
    // Checked without a frame in between: the entry leaves the list inside Close().
    EXPECT_EQ(s.screen->OpenCount(), 1u);
    EXPECT_EQ(s.screen->TopPopup(), lose);
    // The panel of the closed popup goes later than its entry, so it gets 20 frames before panels
    // are counted.
    s.engine->RunFrames(20);
    int panels = 0;
    for (Transform* c : s.screen->transform().children()) panels += c->gameObject().name == "Panel";
    EXPECT_EQ(panels, 1);
}

TEST(PopupTest, CloseTwiceClosesOnceAndTheDimmedAreaCloses) {
    ScreenEnv s;
    int closed = 0;
    s.screen->OpenPopup<TestPopup>("WinPopup", nullptr, [&] { ++closed; }, false, false, false);
    s.engine->Frame();
    Popup* p = s.screen->TopPopup();
    p->Close();
    p->Close();
    s.engine->Frame();
    EXPECT_EQ(closed, 1);

    s.screen->OpenPopup<TestPopup>("LosePopup", nullptr, [&] { ++closed; }, false, false, false);
    s.engine->Frame();
    GameObject* panel = nullptr;  // the newest panel (the earlier one may still be fading out)
    // There is no break on purpose: the last match wins, and newer panels are later children.
    for (Transform* c : s.screen->transform().children())
        if (c->gameObject().name == "Panel") panel = &c->gameObject();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->Get<Button>(), nullptr);
    panel->Get<Button>()->onClick.Invoke();
    s.engine->Frame();
    EXPECT_EQ(closed, 2);

    s.screen->OpenPopup<TestPopup>("WinPopup", true, nullptr);  // skipBlackButton: the panel only blocks
    s.engine->Frame();
    // The popup is the last child and its own panel comes right before it, so counting from the
    // end finds the right panel even while older ones are still there.
    Transform* last = s.screen->transform().GetChild(s.screen->transform().childCount() - 2);
    EXPECT_EQ(last->gameObject().name, "Panel");
    EXPECT_EQ(last->gameObject().Get<Button>(), nullptr);
}

TEST(RootProviderTest, CanvasGroupFadeRulesAndAShowDuringAHide) {
    ScreenEnv s;
    GameObject& go = s.engine->CreateObject("Root");
    auto& group = go.Add<CanvasGroup>();
    CanvasGroupRoot root;
    root._canvasGroup = &group;
    int done = 0;
    root.Enable([&] { ++done; });  // already active: nothing, no callback
    s.engine->RunFrames(20);
    EXPECT_EQ(done, 0);
    root.Disable([&] { ++done; });
    s.engine->RunFrames(6);  // mid-fade
    EXPECT_TRUE(go.activeSelf());
    // This callback adds 10 and the one for hiding adds 1, so the total tells them apart: 10 means
    // only the show finished, 11 would mean the interrupted hide reported as well.
    root.Enable([&] { done += 10; });  // takes over from the hide
    s.engine->RunFrames(20);
    EXPECT_EQ(done, 10);
    EXPECT_TRUE(go.activeSelf());
    EXPECT_FLOAT_EQ(group.alpha, 1.f);
}

TEST(RootProviderTest, AnAnimatorTimerDiesWithAFastClosedPopup) {
    ScreenEnv s;
    s.engine->RegisterTemplate("AnimPopup", [](GameObject& r) {
        auto& p = r.Add<TestPopup>();
        auto ar = std::make_shared<AnimatorRoot>();
        ar->_animator = &r.Add<Animator>();
        p._root = ar;
    });
    std::ofstream(s.root / "Configs/PopupsConfig.json") << R"({"$type": "PopupsConfig", "Popups": ["AnimPopup"]})";
    // Makes the next load read the rewritten list, which now names only AnimPopup, and not a copy
    // cached earlier.
    Resources::Clear();
    int opened = 0;
    s.screen->OpenPopup<TestPopup>("AnimPopup", false, nullptr);
    s.engine->RunFrames(2);  // started: the opening timer runs
    Popup* p = s.screen->TopPopup();
    ASSERT_NE(p, nullptr);
    p->onOpen.AddListener([&] { ++opened; });
    p->FastClose();
    // Leaves the opening timer time to fire. Had it outlived the popup, it would report an opening
    // for something already closed.
    s.engine->RunFrames(40);
    EXPECT_EQ(opened, 0);
}
