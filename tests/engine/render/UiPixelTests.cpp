// The UI half of the renderer, checked on small captures: fills, rounded panels, text, and
// that captures come out the right way up.
#include <gtest/gtest.h>

#include <cstdio>

#include "GlFixture.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Meshes.h"

namespace engine::testing {
namespace {

// An element drawn with the identity keeps its rectangle in canvas units, which on a screen canvas
// are the capture's pixels: {0, 0, 64, 64} fills a 64 x 64 capture.
const Matrix4 kIdentity{1.f};

// One row of the fill table. Either point list may be empty, which checks nothing on that side;
// the name appears only in failure messages.
struct FillCase {
    const char* name;
    ImageFill fill;
    std::vector<Vector2> lit;   // screen points (64 x 64, origin bottom left) that must be covered
    std::vector<Vector2> dark;  // and points that must not
};

// Adds a parameter to the GL fixture, so each table row runs as a test of its own and one failure
// doesn't hide the rest.
class UiFill : public GlTest, public ::testing::WithParamInterface<FillCase> {};

// Brightness sums three channels, 765 at most, so a lit point must be nearly white and a dark one
// nearly black. A point on a smoothed edge could fail either check, so new samples must keep clear
// of the cuts.
TEST_P(UiFill, CoversExactlyTheFilledPart) {
    const FillCase& c = GetParam();
    Capture cap = Render(64, 64, [&](Renderer& r) {
        r.BeginScreenCanvas();
        r.DrawImage(kIdentity, {0, 0, 64, 64}, nullptr, Color::White(), c.fill);
        r.EndCanvas();
    });
    for (Vector2 p : c.lit) EXPECT_GT(cap.AtScreen(p.x, p.y).Brightness(), 700) << c.name << " at " << p.x << "," << p.y;
    for (Vector2 p : c.dark) EXPECT_LT(cap.AtScreen(p.x, p.y).Brightness(), 60) << c.name << " at " << p.x << "," << p.y;
}

// What the origin number means depends on the method: in the cases below, 0 is the bottom and 2
// the top for Radial360, while 0 is the left for Horizontal and 1 the top for Vertical.
ImageFill Fill(FillMethod m, int origin, float amount, bool clockwise = true) { return {m, origin, amount, clockwise}; }

// Sample points well away from the edges a fill cuts along.
const std::vector<Vector2> kLeft = {{10, 32}, {16, 10}, {16, 54}, {24, 40}};
// These are the points of kLeft turned half a circle about the centre (32, 32): (24, 40) becomes
// (40, 24).
const std::vector<Vector2> kRight = {{54, 32}, {48, 10}, {48, 54}, {40, 24}};
// Fits only amounts 0 and 1: (32, 10) lies on the vertical centre line, just where a half fill
// from the top is cut.
const std::vector<Vector2> kAll = {{2, 2}, {61, 61}, {2, 61}, {61, 2}, {32, 10}, {10, 32}};

// A quarter from the bottom starts straight down from the centre and turns clockwise towards the
// left, so it covers x and y below 32: (16, 16) is lit, (16, 48) is not. Horizontal 0.25 cuts at
// 64 x 0.25 = 16, between the samples at x 12 and 24. Tests are named by index because gtest names
// can't hold the spaces and colons of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiFill,
    ::testing::Values(
        FillCase{"radial360 none", Fill(FillMethod::Radial360, 2, 0.f), {}, kAll},
        FillCase{"radial360 half from the top clockwise: the right half", Fill(FillMethod::Radial360, 2, 0.5f), kRight,
                 kLeft},
        FillCase{"radial360 half from the top counter-clockwise: the left half",
                 Fill(FillMethod::Radial360, 2, 0.5f, false), kLeft, kRight},
        FillCase{"radial360 full", Fill(FillMethod::Radial360, 2, 1.f), kAll, {}},
        FillCase{"radial360 quarter from the bottom clockwise: bottom-left quarter",
                 Fill(FillMethod::Radial360, 0, 0.25f), {{16, 16}, {8, 24}}, {{48, 16}, {16, 48}, {48, 48}}},
        FillCase{"radial180 half from the bottom clockwise: the left half", Fill(FillMethod::Radial180, 0, 0.5f),
                 {{10, 10}, {16, 40}}, {{54, 10}, {48, 40}}},
        FillCase{"horizontal 0.25 from the left", Fill(FillMethod::Horizontal, 0, 0.25f), {{4, 32}, {12, 60}},
                 {{24, 32}, {60, 4}}},
        FillCase{"vertical 0.5 from the top", Fill(FillMethod::Vertical, 1, 0.5f), {{10, 40}, {54, 60}},
                 {{10, 24}, {54, 4}}}),
    [](const ::testing::TestParamInfo<FillCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(GlTest, RoundedPanelLeavesItsCornersEmptyAndButtonEdgeIsDarker) {
    Capture cap = Render(64, 64, [](Renderer& r) {
        r.BeginScreenCanvas();
        UiRectStyle s;
        s.cornerRadius = 16;
        s.lowerEdge = 8;
        r.DrawRect(kIdentity, {0, 0, 64, 64}, Color(0.2f, 0.8f, 0.3f), s);
        r.EndCanvas();
    });
    // The corner's circle is centred on (16, 16) with radius 16; (1, 1) is about 21 away from that
    // centre, so it lies outside the panel.
    EXPECT_LT(cap.AtScreen(1, 1).Brightness(), 30);    // a rounded corner: background
    EXPECT_LT(cap.AtScreen(62, 62).Brightness(), 30);
    // Row 3 is within the 8 unit lower edge and row 40 well above it; x = 32 keeps both clear of
    // the rounded corners.
    Rgba face = cap.AtScreen(32, 40), edge = cap.AtScreen(32, 3);
    EXPECT_GT(face.g, 180);
    EXPECT_GT(edge.g, 80);                              // the lower edge is there...
    EXPECT_LT(edge.g + 30, face.g);                     // ...and darker than the face
}

// The two shapes go through different calls, DrawRect and DrawImage, so the order has to hold
// across both kinds. The sample at (2, 2) lies outside the blue square and shows that the red one
// was drawn at all.
TEST_F(GlTest, DrawOrderIsSubmissionOrder) {
    Capture cap = Render(32, 32, [](Renderer& r) {
        r.BeginScreenCanvas();
        r.DrawRect(kIdentity, {0, 0, 32, 32}, Color::Red());
        r.DrawImage(kIdentity, {8, 8, 16, 16}, nullptr, Color::Blue());
        r.EndCanvas();
    });
    EXPECT_GT(cap.AtScreen(16, 16).b, 200);
    EXPECT_LT(cap.AtScreen(16, 16).r, 50);
    EXPECT_GT(cap.AtScreen(2, 2).r, 200);
}

TEST_F(GlTest, ImagesShowTheirTextureTintedAndEditsAreUploaded) {
    Texture tex(2, 1);
    // With point sampling each texel is a flat 16 pixel half of the image, and the samples at x 8
    // and 24 sit mid-texel.
    tex.filter = TextureFilter::Point;
    tex.SetPixel(0, 0, Color::White());
    tex.SetPixel(1, 0, Color(0.f, 1.f, 0.f));
    tex.Apply();
    auto draw = [&](Renderer& r) {
        r.BeginScreenCanvas();
        r.DrawImage(kIdentity, {0, 0, 32, 32}, &tex, Color(1.f, 0.f, 1.f));  // magenta tint
        r.EndCanvas();
    };
    Capture a = Render(32, 32, draw);
    EXPECT_GT(a.AtScreen(8, 16).r, 200);   // white x magenta
    EXPECT_GT(a.AtScreen(8, 16).b, 200);
    EXPECT_LT(a.AtScreen(8, 16).g, 30);
    EXPECT_LT(a.AtScreen(24, 16).Brightness(), 30);  // green x magenta: black

    // The texture has already been drawn once, so a renderer that uploaded it only on first use
    // would still show black on the right.
    tex.SetPixel(1, 0, Color::White());
    tex.Apply();
    Capture b = Render(32, 32, draw);
    EXPECT_GT(b.AtScreen(24, 16).r, 200);
}

TEST_F(GlTest, TextMakesDarkPixelsWhereTheGlyphIsAndNowhereElse) {
    const Font& font = *TestFont();
    TextStyle style;
    style.size = 96;
    style.color = Color::Black();
    const Rect rect{0, 0, 128, 128};
    Capture cap = Render(128, 128, [&](Renderer& r) {
        r.BeginScreenCanvas();
        r.DrawText(kIdentity, rect, font, "H", style);
        r.EndCanvas();
    }, Color::White());
    std::vector<PlacedGlyph> glyphs;
    // The expected box comes from the font's own layout, given the same rectangle and style as the
    // drawing, so this checks that the drawn glyph lands where layout places it.
    font.Layout("H", rect, style, glyphs);
    ASSERT_EQ(glyphs.size(), 1u);
    const PlacedGlyph& g = glyphs[0];
    int inside = 0, outside = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (cap.AtScreen(x, y).Brightness() >= 200) continue;
            // Pixel x spans x to x + 1, so a pixel that merely touches the box counts as inside:
            // with x0 at 10.4, pixel 10 is in and pixel 9 is out.
            bool in = x + 1 >= g.x0 && x <= g.x1 && y + 1 >= g.y0 && y <= g.y1;
            (in ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 400);  // a bold H at 96 px covers well over this
    EXPECT_EQ(outside, 0);
    // Down the middle column: paper above and below, the cross bar's ink in between.
    int transitions = 0;
    // The scan starts on paper, so entering the bar is one change and leaving it the second.
    bool wasInk = false;
    for (int y = 0; y < 128; ++y) {
        bool ink = cap.AtScreen(64, y).Brightness() < 200;
        transitions += ink != wasInk ? 1 : 0;
        wasInk = ink;
    }
    EXPECT_EQ(transitions, 2);
    EXPECT_FALSE(wasInk);
}

TEST_F(GlTest, TextOutlineWidensTheInk) {
    const Font& font = *TestFont();
    auto ink = [&](float outline) {
        TextStyle style;
        style.size = 64;
        style.color = Color::Black();
        style.outlineWidth = outline;
        // The outline has the text's own colour, so both count as ink.
        style.outlineColor = Color::Black();
        Capture cap = Render(128, 64, [&](Renderer& r) {
            r.BeginScreenCanvas();
            r.DrawText(kIdentity, {0, 0, 128, 64}, font, "ok", style);
            r.EndCanvas();
        }, Color::White());
        int dark = 0;
        for (int y = 0; y < 64; ++y) {
            // 380 is about half of 765, so an edge pixel counts once ink covers roughly half of
            // it.
            for (int x = 0; x < 128; ++x) dark += cap.At(x, y).Brightness() < 380 ? 1 : 0;
        }
        return dark;
    };
    // At least a quarter more ink is wanted: 1000 dark pixels without the outline call for more
    // than 1250 with it.
    EXPECT_GT(ink(4.f), ink(0.f) * 5 / 4);
}

TEST_F(GlTest, CapturesAreTopRowFirstInMemoryAndInTheFile) {
    // A red square in the top-left quarter of the screen (whose origin is the bottom left).
    RenderTarget target(32, 32, 4);
    ASSERT_TRUE(target.Valid()) << target.Error();
    // The frame is driven by hand here because the same target is read back and then saved after
    // it ends.
    Renderer& r = R();
    r.BeginFrame(&target, {}, Color::Black());
    r.BeginScreenCanvas();
    r.DrawRect(kIdentity, {0, 16, 16, 16}, Color::Red());
    r.EndCanvas();
    r.EndFrame();
    std::vector<uint8_t> px;
    target.ReadPixels(px);
    Capture mem(32, 32, px);
    // At counts rows from the top, so row 4 is screen row 27, inside the red square. An
    // upside-down capture would put red at (4, 28), a mirrored one at (28, 4).
    EXPECT_GT(mem.At(4, 4).r, 200);
    EXPECT_LT(mem.At(4, 28).r, 30);
    EXPECT_LT(mem.At(28, 4).r, 30);

    const std::string path = ::testing::TempDir() + "/liftload_capture_orientation.png";
    std::string error;
    ASSERT_TRUE(target.SavePng(path, &error)) << error;
    int w = 0, h = 0;
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadPng(path, w, h, file, &error)) << error;
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 32);
    // PNG is lossless, so the file must give back the very bytes read from the target, in the same
    // row order.
    EXPECT_EQ(file, px);
    EXPECT_EQ(file[3], 255);  // captures are opaque
    std::remove(path.c_str());
}

TEST_F(GlTest, SavingIntoAMissingFolderFailsWithTheFileInTheMessage) {
    RenderTarget target(8, 8, 0);
    std::string error;
    EXPECT_FALSE(target.SavePng("/nonexistent-folder/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

TEST_F(GlTest, WorldCanvasDrawsWhereTheCameraSeesItAndBehindNearerSurfaces) {
    CameraDesc d;
    d.position = {0, 0, -5};
    const CameraView cam(d, {64, 64});
    const Mesh box = Meshes::Box();
    Material grey(ShaderKind::Unlit);
    grey.SetColor("_Color", {0.5f, 0.5f, 0.5f});
    SceneEnvironment env;
    env.background = Color::Black();
    // A 1 x 1 panel at z = 0, centred on x = -1 and x = +1; a box hides the right one.
    const Matrix4 left = TRS({-1, 0, 0}, Quat::Identity(), Vector3{0.01f});
    // The scale of 0.01 turns the 100 unit rectangle, centred on its origin, into a panel 1 world
    // unit wide.
    const Matrix4 right = TRS({1, 0, 0}, Quat::Identity(), Vector3{0.01f});
    Capture cap = Render(64, 64, [&](Renderer& r) {
        r.BeginScene(cam, env);
        // The box's front face is at z = -1.6, spanning x 0.4 to 1.6. The line from the camera to
        // the right panel's centre crosses that depth at x = 0.68, so the box covers it.
        r.DrawMesh(box, grey, TRS({1, 0, -1}, Quat::Identity(), Vector3{1.2f}), false);
        r.EndScene();
        // The canvas comes after the scene, yet the box must still hide the right panel, so the
        // scene's depth has to outlast EndScene.
        r.BeginCanvas(cam.ViewProjection(), true);
        r.DrawRect(left, {-50, -50, 100, 100}, Color::Red());
        r.DrawRect(right, {-50, -50, 100, 100}, Color::Red());
        r.EndCanvas();
    });
    const Vector3 l = cam.WorldToScreenPoint({-1, 0, 0}), rr = cam.WorldToScreenPoint({1, 0, 0});
    EXPECT_GT(cap.AtScreen(l.x, l.y).r, 230);
    EXPECT_LT(cap.AtScreen(l.x, l.y).g, 20);
    EXPECT_NEAR(cap.AtScreen(rr.x, rr.y).r, 128, 8);  // the grey box in front
}

// A plain TEST without the GL fixture: writing, loading and reading pixels here need no renderer.
TEST(TextureLoad, PngRowsComeInBottomFirstAndBadFilesSayWhy) {
    // A 1 x 2 image: red on the top row, blue below.
    const uint8_t topFirst[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    const std::string path = ::testing::TempDir() + "/liftload_texture_rows.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, 1, 2, topFirst, &error)) << error;
    auto tex = Texture::Load(path, &error);
    ASSERT_TRUE(tex) << error;
    EXPECT_EQ(tex->GetPixel(0, 1), Color::Red());  // row 1 is the top row, as v = 1 is the top
    EXPECT_EQ(tex->GetPixel(0, 0), Color::Blue());
    std::remove(path.c_str());
    // A failed load gives a null pointer and leaves the path in the error text.
    EXPECT_FALSE(Texture::Load("/nonexistent/x.png", &error));
    EXPECT_NE(error.find("/nonexistent/x.png"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
