// The event system: which element a pointer hits, who hears down, up and click, click counts
// of quick repeats, and whether the pointer is over the interface.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"

namespace uitest {
namespace {

using Log = std::vector<std::string>;

// Every recorder of a test writes to the same log, so the order of events across elements can be
// checked as well as who received them. The log pointer must be set before the first event; Target
// does that.
class Recorder : public Behaviour, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    Log* log = nullptr;
    std::vector<int> clickCounts;
    void OnPointerDown(const PointerEvent&) override { log->push_back("down " + gameObject().name); }
    void OnPointerUp(const PointerEvent&) override { log->push_back("up " + gameObject().name); }
    void OnPointerClick(const PointerEvent& e) override {
        log->push_back("click " + gameObject().name);
        // Kept per recorder and not in the log, so the counts of two targets can be compared
        // separately.
        clickCounts.push_back(e.clickCount);
    }
};

// Asks the usual question of a world touch handler in its frame hook.
class WorldTouch : public Behaviour {
public:
    // Gets one entry for each frame in which the pointer goes down, and none for moves or lifts.
    std::vector<bool> overUI;
    void OnFrame() override {
        if (Input::GetMouseButtonDown(0)) overUI.push_back(EventSystem::IsPointerOverUI());
    }
};

class EventTest : public UiTest {
protected:
    Log log;
    // Base class members are built first, so the engine and its modules exist when this runs. The
    // ui before the colons is the namespace, although the fixture also has a member of that name,
    // because lookup there ignores variables.
    Canvas& canvas = ui::CreateCanvas("Canvas");

    // Anchored to the bottom left of a canvas whose units are the default screen's pixels, so the
    // same numbers serve as pointer positions. With the default size, a centre of 500 covers 300
    // to 700.
    Recorder& Target(Transform& parent, const char* name, Vector2 centre, Vector2 size = {400.f, 400.f}) {
        Image& img = ui::CreateImage(parent, name, RectDef::At({0.f, 0.f}, centre, size));
        Recorder& r = img.gameObject().Add<Recorder>();
        r.log = &log;
        return r;
    }
};

// ---- hit order ----

struct HitCase {
    const char* name;
    // Runs once both elements are built and before the tap. Cases that concern the group reach it
    // as the element's parent.
    std::function<void(GameObject& upper)> change;  // done to the upper element
    const char* expected;                            // who takes the tap
};

class HitOrder : public EventTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitOrder, TheTopMostTargetTakesThePointer) {
    const HitCase& c = GetParam();
    // Lower covers 300 to 700 and Upper 400 to 800 on both axes, so the tap at 550 lies inside
    // both and only the hit order decides.
    Target(canvas.transform(), "Lower", {500.f, 500.f});
    // The upper element sits in a group of its own, drawn later and overlapping the lower one.
    GameObject& group = ui::CreateElement(canvas.transform(), "Group", RectDef::Stretch());
    group.Add<CanvasGroup>();
    Recorder& upper = Target(group.transform(), "Upper", {600.f, 600.f});
    c.change(upper.gameObject());
    Tap({550.f, 550.f});
    const std::string e = c.expected;
    // The whole log is compared, so the case also fails if the other element hears anything at
    // all.
    EXPECT_EQ(log, (Log{"down " + e, "up " + e, "click " + e})) << c.name;
}

// Rows differ from the first by one change each. Note the pairs: alpha 0 on the image still takes
// the touch while alpha 0 on the group does not, and 0.05 on the group is enough to block again.
// The sentences hold spaces, which gtest names cannot, so they appear only in failure messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitOrder,
    ::testing::Values(
        HitCase{"drawn later wins", [](GameObject&) {}, "Upper"},
        HitCase{"an invisible image still takes touches",
                [](GameObject& u) { u.Get<Image>()->color.a = 0.f; }, "Upper"},
        HitCase{"a group that does not block lets the pointer through",
                [](GameObject& u) { u.transform().parent()->gameObject().Get<CanvasGroup>()->blocksRaycasts = false; },
                "Lower"},
        HitCase{"a group faded to nothing does not block",
                [](GameObject& u) { u.transform().parent()->gameObject().Get<CanvasGroup>()->alpha = 0.f; }, "Lower"},
        HitCase{"a faint group still blocks",
                [](GameObject& u) { u.transform().parent()->gameObject().Get<CanvasGroup>()->alpha = 0.05f; }, "Upper"},
        HitCase{"inactive objects are ignored", [](GameObject& u) { u.SetActive(false); }, "Lower"},
        HitCase{"an inactive parent hides its branch",
                [](GameObject& u) { u.transform().parent()->gameObject().SetActive(false); }, "Lower"},
        HitCase{"a disabled image is no target", [](GameObject& u) { u.Get<Image>()->SetEnabled(false); }, "Lower"},
        HitCase{"nor one that is not a raycast target",
                [](GameObject& u) { u.Get<Image>()->raycastTarget = false; }, "Lower"},
        HitCase{"moved first in the sibling order, it lies under",
                [](GameObject& u) { u.transform().parent()->SetAsFirstSibling(); }, "Lower"}),
    [](const ::testing::TestParamInfo<HitCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(EventTest, AHigherSortingOrderCanvasWinsOverOneMadeLater) {
    // Both targets fill the same rectangle, so without this order the canvas made later would be
    // expected to win.
    canvas.sortingOrder = 3;
    Target(canvas.transform(), "High", {500.f, 500.f});
    Canvas& later = ui::CreateCanvas("Later");
    Target(later.transform(), "Low", {500.f, 500.f});
    Tap({500.f, 500.f});
    EXPECT_EQ(log, (Log{"down High", "up High", "click High"}));
}

TEST_F(EventTest, EventsBubbleToTheNearestObjectThatHandlesThem) {
    Recorder& panel = Target(canvas.transform(), "Panel", {500.f, 500.f});
    // A label on the panel with a behaviour of its own that takes no pointer events.
    Text& label = ui::CreateText(panel.transform(), "Label", RectDef::Stretch(), "GO");
    label.gameObject().Add<WorldTouch>();
    // This point is also inside the label, which stretches over the panel, so a hit on the label
    // has to climb to its parent to be heard.
    Tap({500.f, 500.f});
    EXPECT_EQ(log, (Log{"down Panel", "up Panel", "click Panel"}));
}

TEST_F(EventTest, UpGoesToThePressedObjectAndClicksOnlyWhenItLandsThere) {
    // A covers x 100 to 500 and B 600 to 1000, so a move from 300 to 800 leaves one and enters the
    // other.
    Target(canvas.transform(), "A", {300.f, 300.f});
    Target(canvas.transform(), "B", {800.f, 300.f});
    Down({300.f, 300.f});
    Move({800.f, 300.f});
    Up({800.f, 300.f});
    // B stays silent although the pointer lifts over it: the up belongs to the element that took
    // the press.
    EXPECT_EQ(log, (Log{"down A", "up A"}));

    log.clear();  // off and back on before lifting still clicks
    Down({300.f, 300.f});
    Move({800.f, 300.f});
    Move({310.f, 300.f});
    // The lift is 10 units from where the press began. A click needs the same element, not the
    // same point.
    Up({310.f, 300.f});
    EXPECT_EQ(log, (Log{"down A", "up A", "click A"}));
}

TEST_F(EventTest, ASecondDownWithoutAnUpEndsTheFirstPressWithoutAClick) {
    Target(canvas.transform(), "A", {300.f, 300.f});
    Target(canvas.transform(), "B", {800.f, 300.f});
    Down({300.f, 300.f});
    Down({800.f, 300.f});  // the platform lost the up in between
    Up({800.f, 300.f});
    Up({800.f, 300.f});    // a stray up changes nothing
    // The first up A comes from the second down, ahead of down B, and no click A follows it.
    EXPECT_EQ(log, (Log{"down A", "up A", "down B", "up B", "click B"}));
}

TEST_F(EventTest, QuickRepeatsOnOneTargetCountUpAndAPauseOrAnotherTargetStartsAgain) {
    Recorder& a = Target(canvas.transform(), "A", {300.f, 300.f});
    Recorder& b = Target(canvas.transform(), "B", {800.f, 300.f});
    for (int i = 0; i < 3; ++i) Tap({300.f, 300.f});  // a frame each for down and up: 1/30 s apart
    for (int i = 0; i < 30; ++i) Frame();             // half a second of nothing
    Tap({300.f, 300.f});
    Tap({800.f, 300.f});
    Tap({300.f, 300.f});
    // The fourth tap starts at 1 because of the pause. The fifth follows without one, so it is the
    // tap on B in between that starts the count again.
    EXPECT_EQ(a.clickCounts, (std::vector<int>{1, 2, 3, 1, 1}));
    EXPECT_EQ(b.clickCounts, (std::vector<int>{1}));
}

TEST_F(EventTest, WorldTouchHandlersLearnWhetherThePointerLandedOnTheInterface) {
    Target(canvas.transform(), "Button", {300.f, 300.f});
    // The object is made outside the canvas, so it is never a pointer target itself and learns of
    // the touch only through Input.
    WorldTouch& world = engine->CreateObject("Dragger").Add<WorldTouch>();
    Tap({300.f, 300.f});
    // Well outside the button, which ends at 500 on both axes. Each tap gives one entry, since
    // only its down frame is recorded.
    Tap({900.f, 1500.f});
    EXPECT_EQ(world.overUI, (std::vector<bool>{true, false}));
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverUI());  // nothing touches the screen
}

TEST_F(EventTest, AnElementHiddenWhileHeldHearsNothingMoreAndThePressDoesNotFallThrough) {
    Recorder& a = Target(canvas.transform(), "A", {300.f, 300.f});
    // Under has the same rectangle and lies beneath A, so it becomes the top element at this point
    // once A is hidden.
    Target(canvas.transform(), "Under", {300.f, 300.f}).transform().SetAsFirstSibling();
    // With a Button beside the recorder, a real control is in the middle of a press when the
    // object goes inactive.
    a.gameObject().Add<Button>().onClick.AddPersistentListener([] {});
    Down({300.f, 300.f});
    a.gameObject().SetActive(false);  // the popup closed itself
    Up({300.f, 300.f});
    EXPECT_EQ(log, (Log{"down A"}));  // inactive: it hears nothing more, and Under never saw the press
}

// ---- controls ----

TEST_F(EventTest, AButtonClicksOncePerTapAndNotWhenThePointerSlidesOff) {
    // The button spans x 200 to 600 and y 320 to 480, so both taps land on it and the later move
    // to y = 900 is clear of it.
    Button& b = ui::CreateButton(canvas.transform(), "Play", RectDef::At({0.f, 0.f}, {400.f, 400.f}, {400.f, 160.f}),
                                 Color::Hex(0x3ccf5a), "PLAY");
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    Tap({400.f, 400.f});
    Tap({520.f, 440.f});  // on the label
    EXPECT_EQ(clicks, 2);

    Down({400.f, 400.f});
    EXPECT_TRUE(b.IsPressed());
    Move({400.f, 900.f});
    EXPECT_FALSE(b.IsPressed());  // the face comes back up as the finger leaves
    Up({400.f, 900.f});
    EXPECT_EQ(clicks, 2);

    b.interactable = false;
    Tap({400.f, 400.f});
    // The button is switched back on before the group is added, so the second ignored tap can be
    // due to the group alone.
    b.interactable = true;
    b.gameObject().Add<CanvasGroup>().interactable = false;
    Tap({400.f, 400.f});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventTest, AToggleFlipsOnEachClickAndShowsItsCheckMarkOnlyWhenOn) {
    Image& box = ui::CreateImage(canvas.transform(), "Sound", RectDef::At({0.f, 0.f}, {300.f, 300.f}, {120.f, 120.f}));
    Image& check = ui::CreateImage(box.transform(), "Check", RectDef::Stretch(10.f));
    Toggle& t = box.gameObject().Add<Toggle>();
    // The toggle shows its state through this image, and the checks read the alpha it would be
    // drawn with: 0 when off, 1 when on.
    t.graphic = &check;
    std::vector<bool> changes;
    t.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    ASSERT_TRUE(t.isOn());
    Tap({300.f, 300.f});  // on the check mark: it bubbles to the toggle
    EXPECT_FALSE(t.isOn());
    EXPECT_EQ(check.DrawColor(1.f).a, 0.f);
    Tap({300.f, 300.f});
    EXPECT_TRUE(t.isOn());
    EXPECT_EQ(check.DrawColor(1.f).a, 1.f);
    t.SetIsOn(true);  // no change, no event
    t.SetIsOnWithoutNotify(false);
    // Only the two taps are listed. The toggle was already on for SetIsOn(true), and the last call
    // changes the state without telling listeners.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

class SliderTest : public EventTest {
protected:
    // A 1000-wide bar centred at x = 540, y = 500: its value reads 0 at x = 40 and max at 1040.
    Slider& MakeSlider() {
        GameObject& bar = ui::CreateImage(canvas.transform(), "Bar", RectDef::At({0.f, 0.f}, {540.f, 500.f}, {1000.f, 60.f}))
                              .gameObject();
        // Fill and handle each get a parent as wide as the bar, so an anchor of 0.4 means 40
        // percent of the bar's 1000 units.
        GameObject& fillArea = ui::CreateElement(bar.transform(), "FillArea", RectDef::Stretch());
        Image& fill = ui::CreateImage(fillArea.transform(), "Fill", RectDef::Stretch());
        GameObject& slideArea = ui::CreateElement(bar.transform(), "SlideArea", RectDef::Stretch());
        Image& handle = ui::CreateImage(slideArea.transform(), "Handle", [] {
            RectDef d = RectDef::Stretch();
            // On a stretched axis sizeDelta is added to the parent's size, so the handle is 60 +
            // 40 = 100 tall and sticks out above and below the bar.
            d.sizeDelta = {80.f, 40.f};
            return d;
        }());
        Slider& s = bar.Add<Slider>();
        s.fillRect = fill.rectTransform();
        s.handleRect = handle.rectTransform();
        s.SetRange(0.f, 10.f);
        // Added after SetRange, so setting up the range leaves no entry. It writes to a fixture
        // member because the slider outlives this function's locals.
        s.onValueChanged.AddListener([this](float v) { values.push_back(v); });
        return s;
    }
    std::vector<float> values;
};

TEST_F(SliderTest, PressingAndDraggingSetTheValueAndItsFillAndHandleFollow) {
    Slider& s = MakeSlider();
    // The value is (290 - 40) / 1000 of the range of 10, which is 2.5. The next move gives (790 -
    // 40) / 1000 * 10 = 7.5.
    Down({290.f, 500.f});
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    Move({790.f, 520.f});
    EXPECT_FLOAT_EQ(s.value(), 7.5f);
    Move({1500.f, 800.f});  // past the end, off the bar: still dragging
    EXPECT_FLOAT_EQ(s.value(), 10.f);
    Up({1500.f, 800.f});
    Move({300.f, 500.f});  // no longer held
    EXPECT_FLOAT_EQ(s.value(), 10.f);
    // One entry per change: lifting the pointer and moving it afterwards add nothing.
    EXPECT_EQ(values, (std::vector<float>{2.5f, 7.5f, 10.f}));

    s.SetValue(4.f);
    Frame();
    EXPECT_FLOAT_EQ(s.fillRect->anchorMax().x, 0.4f);
    Vector3 corners[4];
    s.fillRect->GetWorldCorners(corners);
    // Corner 2 is the top right one, so this is the fill's right edge: the bar starts at 40 and
    // 0.4 of its 1000 units is 400.
    EXPECT_NEAR(corners[2].x, 40.f + 400.f, 0.01f);
    EXPECT_NEAR(s.handleRect->transform().position().x, 40.f + 400.f, 0.01f);
}

TEST_F(SliderTest, GrabbingTheHandleDoesNotMakeItJumpAndWholeNumbersRound) {
    Slider& s = MakeSlider();
    s.SetValue(5.f);  // handle centred on x = 540
    Frame();
    Down({560.f, 500.f});  // 20 right of the handle's centre, on the handle
    EXPECT_FLOAT_EQ(s.value(), 5.f);
    // The grab offset of 20 is kept through the drag: 660 - 20 = 640, and (640 - 40) / 100 = 6.
    // Read directly, the pointer would give 6.2.
    Move({660.f, 500.f});
    EXPECT_FLOAT_EQ(s.value(), 6.f);
    Up({660.f, 500.f});

    s.wholeNumbers = true;
    // The handle is now centred on 640, so this press lands on the bare bar and the value goes
    // straight to the pointer, with no offset kept.
    Down({333.f, 500.f});  // 2.93 rounds to 3
    EXPECT_FLOAT_EQ(s.value(), 3.f);
    Up({333.f, 500.f});
    s.interactable = false;
    // An enabled slider would go to 8.6 here, rounded to 9, so a value still at 3 shows the press
    // was ignored.
    Down({900.f, 500.f});
    EXPECT_FLOAT_EQ(s.value(), 3.f);
}

}  // namespace
}  // namespace uitest
