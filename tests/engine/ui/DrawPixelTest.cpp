// The interface drawn through its real passes into small headless captures.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace uitest {
namespace {

// A canvas whose design size is the screen's, so one unit is one pixel.
Canvas& PixelCanvas(UiTest&, int w, int h) {
    // Callers pass the same w and h to SetScreen. If the two differed, the canvas would scale and
    // the pixel coordinates in the checks would no longer match the rectangles' units.
    Canvas& c = ui::CreateCanvas("Canvas");
    c.referenceResolution = {float(w), float(h)};
    return c;
}

// Brightness is the sum of three channels, 0 to 765, so the limit sits at half: a grey of 128 sums
// to 384 and counts as lit, 127 sums to 381 and does not.
float LitFraction(const Pixels& p) {
    int lit = 0;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) lit += p.At(x, y).Brightness() > 382;
    return float(lit) / float(p.Width() * p.Height());
}

// The amount goes in as fillAmount, and coverage is the share of the whole capture, 0 to 1, that
// must come out lit.
struct RadialCase {
    float amount;
    float coverage;
};

class RadialFill : public UiTest, public ::testing::WithParamInterface<RadialCase> {};

TEST_P(RadialFill, AFullTurnFillCoversItsShareOfTheImage) {
    REQUIRE_GL();
    SetScreen(64, 64);
    Canvas& canvas = PixelCanvas(*this, 64, 64);
    // The image stretches over the whole canvas and the capture is cleared to black, so the lit
    // share of the pixels is the share the fill covers.
    Image& img = ui::CreateImage(canvas.transform(), "Ring", RectDef::Stretch());
    img.type = ImageType::Filled;
    img.fillMethod = FillMethod::Radial360;
    img.fillOrigin = 2;  // from the top, clockwise
    img.fillAmount = GetParam().amount;
    // Capture runs only the draw passes, so the engine needs a frame of its own first to take in
    // the new screen size and elements.
    Frame();
    const Pixels p = Capture(64, 64);
    // The tolerance allows about 82 of the 4096 pixels, room for the blended ones along the cut.
    EXPECT_NEAR(LitFraction(p), GetParam().coverage, 0.02f) << "fill " << GetParam().amount;
    // A share of one half would also come out right if the wrong half were filled, so this case
    // checks one point on each side of the middle at x = 32.
    if (GetParam().amount == 0.5f) {
        // From the top clockwise, half a turn is the right half.
        EXPECT_GT(p.At(48, 32).Brightness(), 700);
        EXPECT_LT(p.At(16, 32).Brightness(), 30);
    }
}

// Cases are named by index because gtest accepts only letters, digits and underscores in a name,
// which rules out printing the float amounts.
INSTANTIATE_TEST_SUITE_P(Amounts, RadialFill,
                         ::testing::Values(RadialCase{0.f, 0.f}, RadialCase{0.5f, 0.5f}, RadialCase{1.f, 1.f}),
                         [](const ::testing::TestParamInfo<RadialCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(UiTest, TextShowsInItsRectangleAndNowhereElse) {
    REQUIRE_GL();
    SetScreen(128, 64);
    Canvas& canvas = PixelCanvas(*this, 128, 64);
    // The white paper has to cover everything: the capture is cleared to black, and a bare pixel
    // would be counted as ink below.
    ui::CreateImage(canvas.transform(), "Paper", RectDef::Stretch(), Color::White());
    // Centred on (40, 32) and 64 x 48 in size, the rectangle spans x 8 to 72 and y 8 to 56, the
    // same bounds the pixel count uses.
    Text& t = ui::CreateText(canvas.transform(), "Label", RectDef::At({0.f, 0.f}, {40.f, 32.f}, {64.f, 48.f}), "Hi",
                             40.f, Color::Black());
    ASSERT_NE(t.UsedFont(), nullptr);
    Frame();
    const Pixels p = Capture(128, 64);
    int inside = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            // Anything summing above 300 counts as paper, so the faint outer pixels of a letter's
            // smoothed edge are left out.
            if (p.At(x, y).Brightness() > 300) continue;
            (x >= 8 && x < 72 && y >= 8 && y < 56 ? inside : outside)++;
        }
    EXPECT_GT(inside, 150);  // two bold letters at 40 units
    EXPECT_EQ(outside, 0);
}

TEST_F(UiTest, BestFitShrinksTextThatDoesNotFit) {
    REQUIRE_GL();
    SetScreen(64, 64);
    Canvas& canvas = PixelCanvas(*this, 64, 64);
    Text& t = ui::CreateText(canvas.transform(), "Long", RectDef::Stretch(), "A LONG TITLE", 48.f);
    t.bestFit = true;
    // Without wrapping the twelve characters must share one line of 64 units, little more than 5
    // units each, so only a smaller size can make them fit.
    t.wrap = false;
    Frame();
    // The pixels are dropped: the text is drawn only so that the size it was rendered at can be
    // read afterwards.
    Capture(64, 64);
    EXPECT_LT(t.renderedSize(), 20.f);
    EXPECT_GE(t.renderedSize(), t.minSize);
}

TEST_F(UiTest, LaterSiblingsDrawOverEarlierOnesAndGroupsFadeTheirBranch) {
    REQUIRE_GL();
    SetScreen(64, 64);
    Canvas& canvas = PixelCanvas(*this, 64, 64);
    ui::CreateImage(canvas.transform(), "Red", RectDef::Stretch(), Color::Red());
    Image& blue = ui::CreateImage(canvas.transform(), "Blue", RectDef::At({0.f, 0.f}, {16.f, 32.f}, {32.f, 64.f}),
                                  Color::Blue());
    // Right half: a faded branch, its child faded with it.
    GameObject& faded = ui::CreateElement(canvas.transform(), "Faded", RectDef::At({1.f, 0.f}, {-16.f, 32.f}, {32.f, 64.f}));
    // The white child keeps its full alpha, so any fading seen in the capture has to come from
    // this group on its parent.
    faded.Add<CanvasGroup>().alpha = 0.5f;
    ui::CreateImage(faded.transform(), "White", RectDef::Stretch(), Color::White());
    Frame();
    const Pixels p = Capture(64, 64);
    EXPECT_GT(p.At(8, 32).b, 240);
    EXPECT_LT(p.At(8, 32).r, 10);
    const Rgba half = p.At(56, 32);  // white at half over red
    // Red stays at 255 because both layers have it in full, while green is half of 255 over none,
    // about 128.
    EXPECT_NEAR(half.r, 255, 3);
    EXPECT_NEAR(half.g, 128, 6);

    // The order is now Blue, Red, Faded. Red covers the whole canvas, so no blue may be left at
    // the point that was blue before.
    blue.transform().SetAsFirstSibling();  // now under the red panel
    Frame();
    EXPECT_LT(Capture(64, 64).At(8, 32).b, 10);
}

TEST_F(UiTest, HigherSortingOrderCanvasesDrawOnTop) {
    REQUIRE_GL();
    SetScreen(32, 32);
    Canvas& top = PixelCanvas(*this, 32, 32);
    top.sortingOrder = 5;
    // Both images fill their canvas, so the centre pixel shows whichever canvas was drawn last.
    ui::CreateImage(top.transform(), "Green", RectDef::Stretch(), Color::Green());
    Canvas& under = PixelCanvas(*this, 32, 32);  // made later, sorted lower
    ui::CreateImage(under.transform(), "Red", RectDef::Stretch(), Color::Red());
    Frame();
    EXPECT_GT(Capture(32, 32).At(16, 16).g, 240);
}

TEST_F(UiTest, ACaptureLargerThanTheScreenShowsTheSameLayoutScaled) {
    REQUIRE_GL();
    SetScreen(64, 64);
    Canvas& canvas = PixelCanvas(*this, 64, 64);
    ui::CreateImage(canvas.transform(), "LeftHalf", [] {
        RectDef d = RectDef::Stretch();
        d.anchorMax = {0.5f, 1.f};
        return d;
    }(), Color::White());
    Frame();
    // The layout's edge at x = 32 of 64 falls at x = 64 of 128, and the checks look 4 pixels to
    // either side of it. Unscaled, x = 60 would already be black.
    const Pixels p = Capture(128, 128);
    EXPECT_GT(p.At(60, 64).Brightness(), 700);
    EXPECT_LT(p.At(68, 64).Brightness(), 30);
}

// The button of the game's look, at rest and held down.
TEST_F(UiTest, AHeldButtonSinksOverItsLowerEdgeAndItsLabelGoesWithIt) {
    REQUIRE_GL();
    SetScreen(270, 480);
    Canvas& canvas = ui::CreateCanvas("Canvas");
    ui::CreateImage(canvas.transform(), "Ground", RectDef::Stretch(), Color::Hex(0xe9f4ff));
    // On a 270 x 480 screen a unit is a quarter of a pixel, so this button is 140 pixels wide and
    // 47.5 tall, centred at y = 240 - 75 = 165.
    Button& play = ui::CreateButton(canvas.transform(), "Play", RectDef::Centered({560.f, 190.f}, {0.f, -300.f}),
                                    Color::Hex(0x3ccf5a), "PLAY");
    ui::CreateButton(canvas.transform(), "Shop", RectDef::Centered({420.f, 150.f}, {0.f, -560.f}), Color::Hex(0xffa62b),
                     "SHOP");
    Frame();
    const Pixels rest = Capture(270, 480, Color::Black(), CapturePath("button_rest"));
    // No check reads this larger picture, so it is drawn only when there is a folder to save it
    // in.
    if (const std::string full = CapturePath("buttons_1080x1920"); !full.empty()) Capture(1080, 1920, Color::Black(), full);

    const auto centre = Canvas::Of(play.gameObject())->LocalToScreen(play.transform());
    ASSERT_TRUE(centre);
    Down(*centre);
    EXPECT_TRUE(play.IsPressed());
    const Pixels held = Capture(270, 480, Color::Black(), CapturePath("button_held"));

    // Down the middle column: the face's green top edge comes lower, and the bottom stays put.
    const int x = static_cast<int>(centre->x);
    // Row 0 is the bottom one, so the scan starts at 479 and the first match is the face's top
    // edge, met before the label. The pale ground fails the red limit.
    auto topOfFace = [&](const Pixels& p) {
        for (int y = 479; y >= 0; --y)
            if (p.At(x, y).g > 150 && p.At(x, y).r < 120 && p.At(x, y).b < 150) return y;
        return -1;
    };
    // The lower green limit lets the darker band match too. The Shop button further down is met
    // first, but its orange face has far too much red to pass.
    auto bottomOfButton = [&](const Pixels& p) {
        for (int y = 0; y < 480; ++y)
            if (p.At(x, y).g > 60 && p.At(x, y).r < 80 && p.At(x, y).b < 90) return y;
        return -1;
    };
    const int restTop = topOfFace(rest), heldTop = topOfFace(held);
    ASSERT_GT(restTop, 0);
    EXPECT_LT(heldTop, restTop - 2);
    EXPECT_NEAR(bottomOfButton(held), bottomOfButton(rest), 1);
    // At rest the band under the face is a darker green: the button stands up from the screen.
    const Rgba face = rest.At(x + 40, static_cast<int>(centre->y) + 10);
    // Two pixels above the lowest matching one lies inside the band and not on its rim.
    const Rgba edge = rest.At(x + 40, bottomOfButton(rest) + 2);
    EXPECT_GT(face.g, 180);
    EXPECT_LT(edge.g, face.g - 30);
    EXPECT_GT(edge.g, 100);

    Up(*centre);
    EXPECT_FALSE(play.IsPressed());
}

}  // namespace
}  // namespace uitest
