// The animator: keyed values over time, events at their times, speed, holding and looping,
// and what happens when an event changes the animator under it.
#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"

namespace uitest {
namespace {

// After n frames at normal speed a state stands at n / 60 seconds; the frame counts below all come
// from this.
constexpr float kFrame = 1.f / 60.f;  // the virtual clock's frame

// Notes the frame number of each call, so one comparison checks both how often and when an event
// fired.
class Listener : public Behaviour {
public:
    std::vector<int64_t> frames;
    void Heard() { frames.push_back(Time::frameCount()); }
};

// Members are built in the order they are declared, and each uses the ones above it, so the order
// must stay. The animator sits on the popup and its tracks name their targets by path from there:
// "" is the popup, "Panel/Badge" the badge.
class AnimatorTest : public UiTest {
protected:
    Canvas& canvas = ui::CreateCanvas("Canvas");
    GameObject& popup = ui::CreateElement(canvas.transform(), "Popup", RectDef::Stretch());
    GameObject& panel = ui::CreateImage(popup.transform(), "Panel", RectDef::Centered({600.f, 400.f})).gameObject();
    GameObject& badge = ui::CreateElement(panel.transform(), "Badge", RectDef::At({1.f, 1.f}, {0.f, 0.f}, {80.f, 80.f}));
    CanvasGroup& group = popup.Add<CanvasGroup>();
    Animator& anim = popup.Add<Animator>();

    // The state advances in every frame, starting with the first after Play.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
};

TEST_F(AnimatorTest, AStatePlaysItsKeyedValuesAndHoldsItsEnd) {
    // At 0.25 s the scale is halfway from 0.5 to 1, so 0.75, and the panel's alpha halfway from 1
    // to 0.5, also 0.75. The group's alpha has just reached its last key. On and off cannot be
    // blended, so the badge waits for its key at 0.3 s.
    anim.AddState("Open")
        .LocalScale("Panel", {{0.f, Vector3{0.5f}}, {0.5f, Vector3{1.f}}})
        .CanvasGroupAlpha("", {{0.f, 0.f}, {0.25f, 1.f}})
        .GraphicAlpha("Panel", {{0.f, 1.f}, {0.5f, 0.5f}})
        .Active("Panel/Badge", {{0.f, false}, {0.3f, true}});
    anim.Play("Open");
    Run(15);  // 0.25 s
    EXPECT_NEAR(panel.transform().localScale().x, 0.75f, 1e-4f);
    EXPECT_NEAR(group.alpha, 1.f, 1e-4f);
    EXPECT_NEAR(panel.Get<Image>()->color.a, 0.75f, 1e-4f);
    EXPECT_FALSE(badge.activeSelf());
    Run(4);  // 0.32 s: the badge has come on
    EXPECT_TRUE(badge.activeSelf());
    EXPECT_TRUE(anim.isPlaying());

    // No length was given to the state, so it ends with its latest key, at 0.5 s.
    Run(30);  // well past the end
    EXPECT_EQ(panel.transform().localScale(), Vector3{1.f});
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_TRUE(anim.IsInState("Open"));
    // A held end is written once: code and tweens may take the value over.
    panel.transform().SetLocalScale(Vector3{2.f});
    Run(2);
    EXPECT_EQ(panel.transform().localScale(), Vector3{2.f});

    anim.Play("Open");  // from the start again
    Run(1);
    EXPECT_NEAR(panel.transform().localScale().x, 0.5f + 0.5f * kFrame / 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, SmoothKeysEaseInAndOutOfEachKey) {
    // Between keys the fraction t becomes 3t² - 2t³: at 0.1 that is 0.03 - 0.002 = 0.028.
    anim.AddState("Pop").LocalScale("Panel", {{0.f, Vector3{0.f}}, {1.f, Vector3{1.f}}}, KeyShape::Smooth);
    anim.Play("Pop");
    Run(6);  // 0.1 s: smoothstep gives 0.028, far below the straight line's 0.1
    EXPECT_NEAR(panel.transform().localScale().x, 0.028f, 0.002f);
    Run(24);  // 0.5 s: halfway on both
    EXPECT_NEAR(panel.transform().localScale().x, 0.5f, 0.002f);
}

TEST_F(AnimatorTest, EventsFireInTheFrameTheirTimeIsPassed) {
    Listener& l = popup.Add<Listener>();
    anim.AddState("Open")
        .Event(0.f, l, &Listener::Heard)
        .Event(0.11f, l, &Listener::Heard)   // passed in the 7th frame (0.1167 s)
        .Event(0.26f, l, &Listener::Heard)   // the 16th (0.2667 s)
        .Event(0.5f, l, &Listener::Heard);   // the end, reached in the 30th
    anim.Play("Open");
    // Read after Play and before any frame, so start + n is the nth frame of the state. The event
    // at time 0 is expected in start + 1: Play itself fires nothing.
    const int64_t start = Time::frameCount();
    Run(40);
    EXPECT_EQ(l.frames, (std::vector<int64_t>{start + 1, start + 7, start + 16, start + 30}));
}

TEST_F(AnimatorTest, ALoopingStateFiresItsEventsEveryTurnAndSpeedScalesTime) {
    Listener& l = popup.Add<Listener>();
    // The turn lasts 0.2 s, or 12 frames. The event at 0.06 s is passed in the 4th frame, then
    // again 12 and 24 frames later.
    anim.AddState("Pulse", StateEnd::Loop, 0.2f)
        .LocalScale("Panel", {{0.f, Vector3{1.f}}, {0.1f, Vector3{1.2f}}, {0.2f, Vector3{1.f}}})
        .Event(0.06f, l, &Listener::Heard);
    anim.Play("Pulse");
    const int64_t start = Time::frameCount();
    Run(30);  // 0.5 s: two and a half turns
    EXPECT_EQ(l.frames, (std::vector<int64_t>{start + 4, start + 16, start + 28}));
    EXPECT_TRUE(anim.isPlaying());

    l.frames.clear();
    anim.speed = 2.f;
    anim.Play("Pulse");
    // At double speed a frame covers 1/30 s, so the event is passed in the second frame. Thirty
    // frames have run since start, which makes it start + 32.
    Run(3);  // 0.1 s of state time: the top of the pulse
    EXPECT_NEAR(panel.transform().localScale().x, 1.2f, 1e-3f);
    EXPECT_EQ(l.frames, (std::vector<int64_t>{start + 32}));

    // Speed 0 stops the state where it is, and the scale stays at the top of the pulse.
    anim.speed = 0.f;
    Run(10);
    EXPECT_NEAR(panel.transform().localScale().x, 1.2f, 1e-3f);
}

TEST_F(AnimatorTest, AnEventThatPlaysAnotherStateEndsTheOldOnesTurn) {
    Listener& l = popup.Add<Listener>();
    // Both events are due in the same frame. The first one switches states, so the second, which
    // belongs to the state just left, must not fire.
    anim.AddState("Close").Event(0.1f, [this] { anim.Play("Closed"); }).Event(0.1f, l, &Listener::Heard);
    anim.AddState("Closed").Active("Panel", {{0.f, false}});
    anim.Play("Close");
    Run(10);
    EXPECT_TRUE(l.frames.empty());
    EXPECT_TRUE(anim.IsInState("Closed"));
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(AnimatorTest, EventsOfADestroyedReceiverAreSkipped) {
    Listener& l = panel.Add<Listener>();
    int plain = 0;
    anim.AddState("Open").Event(0.1f, l, &Listener::Heard).Event(0.1f, [&] { ++plain; });
    // The receiver goes away after the event was bound to it. The plain function has no receiver
    // to lose and must still run.
    Destroy(&l);
    anim.Play("Open");
    Run(10);
    EXPECT_EQ(plain, 1);
}

TEST_F(AnimatorTest, PositionOfAnElementIsWhereItSitsFromItsAnchors) {
    anim.AddState("SlideIn").LocalPosition("Panel", {{0.f, Vector3{0.f, -1200.f, 0.f}}, {0.2f, Vector3{0.f}}});
    anim.Play("SlideIn");
    // Halfway through 0.2 s the offset is halfway from -1200 to 0. The track sets the anchored
    // position, so the position on the canvas is -600 from the resting height of 960.
    Run(6);  // 0.1 s
    EXPECT_NEAR(panel.Get<RectTransform>()->anchoredPosition().y, -600.f, 0.01f);
    EXPECT_NEAR(panel.transform().position().y, 960.f - 600.f, 0.01f);
    Run(10);
    EXPECT_NEAR(panel.transform().position().y, 960.f, 0.01f);
}

TEST_F(AnimatorTest, AnUnknownStateIsReportedAndChangesNothing) {
    anim.AddState("Open");
    anim.Play("Open");
    LogCapture logs;
    // Playing the misspelt name must warn and leave the state that is already playing in place.
    anim.Play("Opne");
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Opne"));
    EXPECT_TRUE(anim.IsInState("Open"));
}

TEST_F(AnimatorTest, ACopiedAnimatorAnimatesAndCallsItsOwnTree) {
    Listener& l = panel.Add<Listener>();
    // Both keys hold 0.5, so the copy's scale is the same at any moment after it starts, while the
    // original, which never plays, stays at 1.
    anim.AddState("Open").LocalScale("Panel", {{0.f, Vector3{0.5f}}, {0.1f, Vector3{0.5f}}}).Event(0.05f, l, &Listener::Heard);
    // Copied after the state was set up with paths and a receiver in the original tree; the copy
    // must find its own panel and call its own listener instead.
    GameObject* copy = Instantiate(popup, &canvas.transform());
    ASSERT_NE(copy, nullptr);
    copy->Get<Animator>()->Play("Open");
    Run(10);
    GameObject* copiedPanel = copy->transform().Find("Panel") ? &copy->transform().Find("Panel")->gameObject() : nullptr;
    ASSERT_NE(copiedPanel, nullptr);
    EXPECT_EQ(copiedPanel->transform().localScale(), Vector3{0.5f});
    EXPECT_EQ(panel.transform().localScale(), Vector3{1.f});
    EXPECT_EQ(copiedPanel->Get<Listener>()->frames.size(), 1u);
    EXPECT_TRUE(l.frames.empty());
}

TEST_F(AnimatorTest, ADefaultStatePlaysEachTimeTheAnimatorIsEnabled) {
    anim.AddState("Idle", StateEnd::Loop, 1.f).LocalScale("Panel", {{0.f, Vector3{1.f}}, {1.f, Vector3{2.f}}});
    anim.defaultState = "Idle";
    // The animator was enabled before defaultState was set, so it is switched off and on again to
    // make it start.
    popup.SetActive(false);
    popup.SetActive(true);
    Run(30);
    EXPECT_NEAR(panel.transform().localScale().x, 1.5f, 1e-3f);
    popup.SetActive(false);  // an inactive animator stands still
    Run(10);
    popup.SetActive(true);   // and starts over
    Run(6);
    // Six frames from the start give 1.1; had the state gone on from where it was stopped, the
    // scale would be 1.6.
    EXPECT_NEAR(panel.transform().localScale().x, 1.1f, 1e-3f);
}

}  // namespace
}  // namespace uitest
