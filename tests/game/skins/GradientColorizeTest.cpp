// Four-corner gradient backgrounds: the texture they make, and the corners they draw.
#include <gtest/gtest.h>

#include <cmath>

#include "game/skins/GradientColorize.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using namespace engine;
using game::GradientColorize;
using game::GradientColorizeSprite;

// Four different colours, so a mirrored or swapped axis can't pass the corner checks.
const Color kLeftDown = Color::Hex(0x2040c0), kLeftUp = Color::Hex(0xff60a0);
const Color kRightDown = Color::Hex(0x30d080), kRightUp = Color::Hex(0xffe040);

// Scales the wanted channels from 0..1 to bytes: 0.5 gives 127.5, rounds to 128, and accepts 125
// to 131.
void ExpectColor(const uitest::Rgba& got, const Color& want, const char* corner) {
    EXPECT_NEAR(got.r, std::lround(want.r * 255.f), 3) << corner;
    EXPECT_NEAR(got.g, std::lround(want.g * 255.f), 3) << corner;
    EXPECT_NEAR(got.b, std::lround(want.b * 255.f), 3) << corner;
}

class GradientTest : public uitest::UiTest {
protected:
    // Runs while the fixture is built, so each test body finds the screen size and the canvas
    // ready. The reference resolution equals the screen size.
    Canvas& canvas = [this]() -> Canvas& {
        SetScreen(64, 64);
        Canvas& c = ui::CreateCanvas("Background");
        c.referenceResolution = {64.f, 64.f};
        return c;
    }();

    // A template because both gradient components carry the same four corner fields.
    template <class G>
    void SetCorners(G& g) {
        g.LeftDownColor = kLeftDown;
        g.LeftUpColor = kLeftUp;
        g.RightDownColor = kRightDown;
        g.RightUpColor = kRightUp;
    }
    // Row 0 is the bottom of the picture: y = 0 is compared with the "down" colours.
    void ExpectCorners(const uitest::Pixels& p) {
        ExpectColor(p.At(0, 0), kLeftDown, "left down");
        ExpectColor(p.At(0, 63), kLeftUp, "left up");
        ExpectColor(p.At(63, 0), kRightDown, "right down");
        ExpectColor(p.At(63, 63), kRightUp, "right up");
        // The middle is the even blend of all four.
        const Color mid = (kLeftDown + kLeftUp + kRightDown + kRightUp) * 0.25f;
        // The centre of pixel 32 lies at 32.5 of 64, slightly past the middle, so the right and
        // upper colours weigh a little more than a quarter each; the tolerance of 8 leaves room
        // for that.
        const uitest::Rgba m = p.At(32, 32);
        EXPECT_NEAR(m.r, mid.r * 255.f, 8);
        EXPECT_NEAR(m.g, mid.g * 255.f, 8);
        EXPECT_NEAR(m.b, mid.b * 255.f, 8);
    }
};

TEST_F(GradientTest, MakesAClampedBilinearTwoByTwoTextureOnceBeforeTheFirstFrame) {
    RawImage& raw = ui::CreateElement(canvas.transform(), "Raw", RectDef::Stretch()).Add<RawImage>();
    GradientColorize& g = raw.gameObject().Add<GradientColorize>();
    g.BackgroundRawImage = &raw;
    SetCorners(g);
    EXPECT_EQ(raw.texture, nullptr);  // nothing happens until the first frame
    Frame();
    const auto& t = g.texture2d();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(raw.texture, t);
    EXPECT_EQ(t->Width(), 2);
    EXPECT_EQ(t->Height(), 2);
    EXPECT_EQ(t->Format(), TextureFormat::RGBA8);
    // With clamping, the outer edges keep the pure corner colours; a repeating texture would mix
    // in the opposite side there. Bilinear filtering makes the blend between the four texels.
    EXPECT_EQ(t->wrap, TextureWrap::Clamp);
    EXPECT_EQ(t->filter, TextureFilter::Bilinear);
    const Color ru = t->GetPixel(1, 1);
    // Rounding to a byte is off by at most half of 1/255, about 0.002, which 0.003 admits.
    EXPECT_NEAR(ru.r, kRightUp.r, 0.003f);
    EXPECT_NEAR(ru.g, kRightUp.g, 0.003f);
    // Later colour changes do not repaint it: the gradient is made once.
    g.RightUpColor = Color::Black();
    Frame();
    EXPECT_NEAR(t->GetPixel(1, 1).r, kRightUp.r, 0.003f);
}

// Reads drawn pixels instead of texels, so it also covers which way up the texture is shown.
TEST_F(GradientTest, TheRawImageShowsEachColourInItsCorner) {
    REQUIRE_GL();
    RawImage& raw = ui::CreateElement(canvas.transform(), "Raw", RectDef::Stretch()).Add<RawImage>();
    GradientColorize& g = raw.gameObject().Add<GradientColorize>();
    g.BackgroundRawImage = &raw;
    SetCorners(g);
    Frame();
    ExpectCorners(Capture(64, 64, Color::Black(), uitest::CapturePath("gradient_raw")));
}

TEST_F(GradientTest, TheSpriteVersionShowsTheSameGradientOnAnImage) {
    REQUIRE_GL();
    Image& img = ui::CreateImage(canvas.transform(), "Image", RectDef::Stretch());
    GradientColorizeSprite& g = img.gameObject().Add<GradientColorizeSprite>();
    g.BackgroundImage = &img;
    SetCorners(g);
    Frame();
    ASSERT_NE(img.sprite, nullptr);
    // The sprite must use the component's own texture, not a copy.
    EXPECT_EQ(img.sprite->texture, g.texture2d());
    EXPECT_EQ(img.sprite->pivot, Vector2(0.f, 0.f));
    ExpectCorners(Capture(64, 64));
}

TEST_F(GradientTest, AMissingBackgroundIsReportedNotACrash) {
    GradientColorize& g = engine->CreateObject("Lonely").Add<GradientColorize>();
    // Capturing starts before the frame, since that is when the component looks for its
    // background, left unset here.
    LogCapture logs;
    Frame();
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Lonely"));
    // The texture is made even with nothing to show it on.
    EXPECT_NE(g.texture2d(), nullptr);
}

}  // namespace
