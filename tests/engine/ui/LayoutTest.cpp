// Rectangles laid out from anchors on screens of different sizes and shapes: an overlay's
// world space is the screen's pixels, so world corners are where the element shows.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace uitest {
namespace {

struct Box {
    float left, bottom, right, top;
};

Box WorldBox(const RectTransform& rt) {
    Vector3 c[4];
    rt.GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

void ExpectBox(const Box& got, const Box& want, const std::string& what) {
    EXPECT_NEAR(got.left, want.left, 0.05f) << what << " left";
    EXPECT_NEAR(got.bottom, want.bottom, 0.05f) << what << " bottom";
    EXPECT_NEAR(got.right, want.right, 0.05f) << what << " right";
    EXPECT_NEAR(got.top, want.top, 0.05f) << what << " top";
}

struct ScreenCase {
    const char* name;
    int width, height;
    float match;
    Box topRight, inset, bottomBar, nested;
};

class AnchorLayout : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(AnchorLayout, ChildrenFollowTheirAnchorsAtEveryScreenSize) {
    const ScreenCase& c = GetParam();
    Canvas& canvas = ui::CreateCanvas("Canvas");
    canvas.matchWidthOrHeight = c.match;
    Transform& root = canvas.transform();
    // Pinned to the top right corner, 20 and 30 units in.
    GameObject& topRight = ui::CreateElement(root, "TopRight", [] {
        RectDef d = RectDef::At({1.f, 1.f}, {-20.f, -30.f}, {200.f, 100.f});
        d.pivot = {1.f, 1.f};
        return d;
    }());
    ui::CreateElement(root, "Inset", RectDef::Stretch(20.f));
    ui::CreateElement(root, "BottomBar", [] {
        RectDef d;
        d.anchorMin = {0.f, 0.f};
        d.anchorMax = {1.f, 0.f};
        d.pivot = {0.5f, 0.f};
        d.sizeDelta = {0.f, 150.f};
        return d;
    }());
    // Inside TopRight, from its bottom left corner.
    GameObject& nested = ui::CreateElement(topRight.transform(), "Nested", [] {
        RectDef d = RectDef::At({0.f, 0.f}, {10.f, 10.f}, {50.f, 50.f});
        d.pivot = {0.f, 0.f};
        return d;
    }());

    // Built for the design screen first, then the screen changes under it.
    SetScreen(c.width, c.height);
    Frame();

    ExpectBox(WorldBox(*topRight.Get<RectTransform>()), c.topRight, c.name + std::string(" top right"));
    ExpectBox(WorldBox(*root.Find("Inset")->gameObject().Get<RectTransform>()), c.inset, c.name + std::string(" inset"));
    ExpectBox(WorldBox(*root.Find("BottomBar")->gameObject().Get<RectTransform>()), c.bottomBar,
              c.name + std::string(" bottom bar"));
    ExpectBox(WorldBox(*nested.Get<RectTransform>()), c.nested, c.name + std::string(" nested"));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AnchorLayout,
    ::testing::Values(
        // The design size: one unit is one pixel.
        ScreenCase{"design", 1080, 1920, 0.5f, {860, 1790, 1060, 1890}, {20, 20, 1060, 1900}, {0, 0, 1080, 150},
                   {870, 1800, 920, 1850}},
        // A taller phone matching its width: 2/3 pixel a unit, the canvas 1080 x 2400 units.
        ScreenCase{"tall, width matched", 720, 1600, 0.f,
                   {573.333f, 1513.333f, 706.667f, 1580.f},
                   {13.333f, 13.333f, 706.667f, 1586.667f},
                   {0, 0, 720, 100},
                   {580.f, 1520.f, 613.333f, 1553.333f}}),
    [](const ::testing::TestParamInfo<ScreenCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(UiTest, RotationAndScaleComeFromTheTransformAboutThePivot) {
    Canvas& canvas = ui::CreateCanvas("Canvas");
    GameObject& e = ui::CreateElement(canvas.transform(), "E", RectDef::Centered({200.f, 100.f}));
    e.transform().SetLocalEulerAngles({0.f, 0.f, 90.f});
    e.transform().SetLocalScale({2.f, 2.f, 1.f});
    Frame();
    Vector3 c[4];
    e.Get<RectTransform>()->GetWorldCorners(c);
    // 200 x 100 doubled and turned a quarter: 200 wide, 400 tall around the screen centre.
    const float xs[4] = {c[0].x, c[1].x, c[2].x, c[3].x}, ys[4] = {c[0].y, c[1].y, c[2].y, c[3].y};
    EXPECT_NEAR(*std::min_element(xs, xs + 4), 540.f - 100.f, 0.01f);
    EXPECT_NEAR(*std::max_element(xs, xs + 4), 540.f + 100.f, 0.01f);
    EXPECT_NEAR(*std::min_element(ys, ys + 4), 960.f - 200.f, 0.01f);
    EXPECT_NEAR(*std::max_element(ys, ys + 4), 960.f + 200.f, 0.01f);
}

TEST_F(UiTest, AMoveMadeThroughTheTransformStaysRelativeToTheAnchorsWhenTheScreenChanges) {
    Canvas& canvas = ui::CreateCanvas("Canvas");
    canvas.matchWidthOrHeight = 0.f;
    GameObject& e = ui::CreateElement(canvas.transform(), "E", RectDef::At({1.f, 0.f}, {-100.f, 100.f}, {50.f, 50.f}));
    RectTransform& rt = *e.Get<RectTransform>();
    // A tween or the animator moves the element 200 units left through its transform.
    const Vector3 lp = e.transform().localPosition();
    e.transform().SetLocalPosition(lp + Vector3{-200.f, 0.f, 0.f});
    EXPECT_EQ(rt.anchoredPosition(), Vector2(-300.f, 100.f));

    SetScreen(540, 960);  // half size: half a pixel a unit
    Frame();
    EXPECT_NEAR(e.transform().position().x, 540.f - 300.f * 0.5f, 0.01f);
    EXPECT_NEAR(e.transform().position().y, 100.f * 0.5f, 0.01f);
}

TEST_F(UiTest, ReparentingKeepsTheWorldPlaceOrTheAnchoredPlaceAsAsked) {
    Canvas& canvas = ui::CreateCanvas("Canvas");
    GameObject& left = ui::CreateElement(canvas.transform(), "Left", RectDef::At({0.f, 0.5f}, {200.f, 0.f}, {300.f, 300.f}));
    GameObject& right = ui::CreateElement(canvas.transform(), "Right", RectDef::At({1.f, 0.5f}, {-200.f, 0.f}, {300.f, 300.f}));
    GameObject& item = ui::CreateElement(left.transform(), "Item", RectDef::Centered({50.f, 50.f}, {10.f, 0.f}));
    const Vector3 before = item.transform().position();

    item.transform().SetParent(&right.transform(), true);
    Frame();
    EXPECT_NEAR(glm::distance(item.transform().position(), before), 0.f, 0.01f);

    item.transform().SetParent(&left.transform(), false);
    Frame();
    // Back under Left keeping its local place: where it sat under Right, now relative to Left.
    const Vector2 anchored = item.Get<RectTransform>()->anchoredPosition();
    EXPECT_NEAR(item.transform().position().x, left.transform().position().x + anchored.x, 0.01f);
    EXPECT_NEAR(anchored.x, 10.f - (1080.f - 400.f), 0.01f);
}

}  // namespace
}  // namespace uitest
