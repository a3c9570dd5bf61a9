// The scene half of the renderer, checked on small captures: lighting and shadows, the sky,
// dotted lines, transparency order, fog, instancing, particles and mesh edits.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "GlFixture.h"
#include "engine/render/Meshes.h"

namespace engine::testing {
namespace {

CameraView FrontCamera(IntSize size, float distance = 6.f) {
    CameraDesc d;
    d.position = {0, 0, -distance};
    d.fieldOfView = 40.f;
    return CameraView(d, size);
}

CameraView OrthoFront(IntSize size, float halfHeight) {
    CameraDesc d;
    d.position = {0, 0, -10};
    d.projection = Projection::Orthographic;
    d.orthographicSize = halfHeight;
    return CameraView(d, size);
}

Material Solid(ShaderKind kind, Color c, BlendMode blend = BlendMode::Opaque) {
    Material m(kind, blend);
    m.SetColor("_Color", c);
    return m;
}

SceneEnvironment Dark() {
    SceneEnvironment env;
    env.background = Color::Black();
    return env;
}

TEST_F(GlTest, RedBoxLitFromTheFrontReadsRedAndItsUnlitSideIsDarker) {
    const Mesh box = Meshes::Box();
    const Material red = Solid(ShaderKind::Lit, {1.f, 0.15f, 0.15f});
    const Quaternion rot = Quat::Euler(0, 35, 0);
    const CameraView cam = FrontCamera({96, 96});
    const Vector3 front = rot * Vector3{0, 0, -1};
    Vector3 side = rot * Vector3{1, 0, 0};
    if (glm::dot(side, cam.Position()) < 0.f) side = -side;  // the side face the camera sees
    SceneEnvironment env = Dark();
    env.light.direction = -front;  // straight into the front face; the side face gets none
    Capture cap = Render(96, 96, [&](Renderer& r) {
        r.BeginScene(cam, env);
        r.DrawMesh(box, red, TRS({0, 0, 0}, rot, Vector3{1.f}));
        r.EndScene();
    });
    const Vector3 f = cam.WorldToScreenPoint(front * 0.5f), s = cam.WorldToScreenPoint(side * 0.5f);
    const Rgba lit = cap.AtScreen(f.x, f.y), unlit = cap.AtScreen(s.x, s.y);
    EXPECT_GT(lit.r, 150);
    EXPECT_GT(lit.r, lit.g + 80);
    EXPECT_GT(lit.r, lit.b + 80);
    EXPECT_GT(unlit.r, unlit.g);               // still red, in the ambient light
    EXPECT_LT(unlit.Brightness() + 60, lit.Brightness());
}

TEST_F(GlTest, ABoxCastsASoftShadowOnTheGround) {
    const Mesh box = Meshes::Box(), plane = Meshes::Plane(20, 20, 1);
    const Material ground = Solid(ShaderKind::Lit, Color::White()), grey = Solid(ShaderKind::Lit, {0.5f, 0.5f, 0.5f});
    CameraDesc d;
    d.position = {0, 10, 0};
    d.rotation = Quat::Euler(90, 0, 0);  // looking straight down
    d.projection = Projection::Orthographic;
    d.orthographicSize = 5.f;
    const CameraView cam(d, {96, 96});
    SceneEnvironment env = Dark();
    env.light.direction = Vec::Normalized(Vector3{1, -1, 0});  // the shadow falls 2 units to +x
    env.light.shadowStrength = 1.f;
    auto draw = [&](bool shadows) {
        env.light.shadows = shadows;
        return Render(96, 96, [&](Renderer& r) {
            r.BeginScene(cam, env);
            r.DrawMesh(plane, ground, Matrix4{1.f});
            r.DrawMesh(box, grey, TRS({0, 2, 0}, Quat::Identity(), Vector3{1.f}));
            r.EndScene();
        });
    };
    Capture cap = draw(true);
    const Vector3 shadowed = cam.WorldToScreenPoint({2, 0, 0}), open = cam.WorldToScreenPoint({-2, 0, 0});
    const int inShadow = cap.AtScreen(shadowed.x, shadowed.y).Brightness();
    const int inLight = cap.AtScreen(open.x, open.y).Brightness();
    EXPECT_LT(inShadow + 90, inLight);
    EXPECT_GT(inShadow, 100);  // ambient still lights it: a soft shadow, not a hole
    // Without shadows the same spot is as bright as the open ground.
    Capture flat = draw(false);
    EXPECT_NEAR(flat.AtScreen(shadowed.x, shadowed.y).Brightness(), inLight, 6);
}

// A view reaching 40 units deep, as the game's is, with one thin pole standing near the camera
// on ground that casts nothing: the map is spent on the pole, so its shadow is dark across its
// width instead of a faint grey band of blurred texels.
TEST_F(GlTest, AThinPolesShadowIsDarkThoughTheViewReachesFar) {
    const Mesh box = Meshes::Box(), plane = Meshes::Plane(120, 120, 1);
    const Material ground = Solid(ShaderKind::Lit, Color::White()), grey = Solid(ShaderKind::Lit, {0.5f, 0.5f, 0.5f});
    CameraDesc d;
    d.position = {0, 3, -6};
    d.rotation = Quat::Euler(30, 0, 0);
    d.fieldOfView = 40.f;
    const CameraView cam(d, {320, 320});
    SceneEnvironment env = Dark();
    env.shadowDistance = 40.f;
    env.light.direction = Vec::Normalized(Vector3{0, -1, -1});  // the pole's shadow runs towards the camera
    env.light.shadowStrength = 1.f;
    float poleWidth = 0.08f;
    auto draw = [&](bool shadows) {
        env.light.shadows = shadows;
        return Render(320, 320, [&](Renderer& r) {
            r.BeginScene(cam, env);
            r.DrawMesh(plane, ground, Matrix4{1.f}, false);
            r.DrawMesh(box, grey, TRS({0, 1, 0}, Quat::Identity(), Vector3{poleWidth, 2.f, poleWidth}));
            r.EndScene();
        });
    };
    const Capture lit = draw(false), shadowed = draw(true);
    poleWidth = 1.f;
    const Capture wide = draw(true);  // a wide pole: the shadow at its fullest
    // Along the pole's shadow, its darkest point across it is as dark as a wide shadow.
    for (float z : {-0.6f, -1.f, -1.4f}) {
        int darkest = 255 * 3;
        for (float x = -0.1f; x <= 0.1f; x += 0.005f) {
            const Vector3 p = cam.WorldToScreenPoint({x, 0, z});
            darkest = std::min(darkest, shadowed.AtScreen(p.x, p.y).Brightness());
        }
        const Vector3 p = cam.WorldToScreenPoint({0, 0, z});
        const int full = wide.AtScreen(p.x, p.y).Brightness(), open = lit.AtScreen(p.x, p.y).Brightness();
        ASSERT_LT(full + 150, open) << "the wide pole casts no shadow at z " << z;
        EXPECT_LE(darkest, full + 12) << "at z " << z;
    }
}

// A sloped surface in full light, casting and receiving: its shadow lookups must not find the
// surface itself (stripes of "acne"), at any tilt to the light.
TEST_F(GlTest, ALitSlopeDoesNotShadowItself) {
    const Mesh plane = Meshes::Plane(4, 4, 1), box = Meshes::Box();
    const Material white = Solid(ShaderKind::Lit, Color::White());
    const CameraView cam = FrontCamera({96, 96}, 6.f);
    for (float tilt : {20.f, 45.f, 65.f}) {
        SceneEnvironment env = Dark();
        env.light.direction = Vec::Normalized(Vector3{0.3f, -1.f, 0.6f});
        env.light.shadowStrength = 1.f;
        // The slope faces the camera, turned `tilt` degrees back from upright; a box far off to
        // one side casts too, so the map covers more than the slope alone.
        const Matrix4 slope = TRS({0, 0, 0}, Quat::Euler(-90.f + tilt, 0, 0), Vector3{1.f});
        Capture cap = Render(96, 96, [&](Renderer& r) {
            r.BeginScene(cam, env);
            r.DrawMesh(plane, white, slope);
            r.DrawMesh(box, white, TRS({-30, 0, 20}, Quat::Identity(), Vector3{1.f}));
            r.EndScene();
        });
        int lo = 255 * 3, hi = 0;
        for (int y = 36; y < 60; ++y)
            for (int x = 36; x < 60; ++x) {
                lo = std::min(lo, cap.At(x, y).Brightness());
                hi = std::max(hi, cap.At(x, y).Brightness());
            }
        EXPECT_GT(lo, 60) << "tilt " << tilt;
        EXPECT_LE(hi - lo, 12) << "tilt " << tilt;
    }
}

TEST_F(GlTest, SkyGoesFromItsTopColourToItsBottomColour) {
    Material sky(ShaderKind::Sky);
    sky.SetColor("_TopColor", Color::Red());
    sky.SetColor("_BottomColor", Color::Blue());
    sky.SetFloat("_ScreenSpace", 1.f);
    SceneEnvironment env;
    env.sky = &sky;
    const CameraView cam = FrontCamera({16, 64});
    auto render = [&] {
        return Render(16, 64, [&](Renderer& r) {
            r.BeginScene(cam, env);
            r.EndScene();
        });
    };
    Capture cap = render();
    const Rgba top = cap.At(8, 0), bottom = cap.At(8, 63), middle = cap.At(8, 32);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
    EXPECT_NEAR(middle.r, 128, 12);
    EXPECT_NEAR(middle.b, 128, 12);
    for (int y = 1; y < 64; ++y) EXPECT_LE(cap.At(8, y).r, cap.At(8, y - 1).r);

    // A horizon colour becomes the middle stop, at its height.
    sky.SetColor("_HorizonColor", Color::Green());
    sky.SetFloat("_HorizonHeight", 0.5f);
    Capture three = render();
    EXPECT_GT(three.At(8, 32).g, 220);
    EXPECT_GT(three.At(8, 0).r, 220);
    EXPECT_GT(three.At(8, 63).b, 220);
}

TEST_F(GlTest, SkyByViewDirectionPutsTheHorizonColourOnTheHorizonAndTheTopColourOverhead) {
    Material sky(ShaderKind::Sky);
    sky.SetColor("_TopColor", Color::Red());
    sky.SetColor("_HorizonColor", Color::Green());
    sky.SetColor("_BottomColor", Color::Blue());
    SceneEnvironment env;
    env.sky = &sky;
    auto centre = [&](Vector3 euler) {
        CameraDesc d;
        d.rotation = Quat::Euler(euler);
        Capture cap = Render(32, 32, [&](Renderer& r) {
            r.BeginScene(CameraView(d, {32, 32}), env);
            r.EndScene();
        });
        return cap.At(16, 16);
    };
    const Rgba level = centre({0, 0, 0}), up = centre({-90, 0, 0}), down = centre({90, 0, 0});
    EXPECT_GT(level.g, 200);
    EXPECT_LT(level.r, 60);
    EXPECT_GT(up.r, 230);
    EXPECT_LT(up.g, 25);
    EXPECT_GT(down.b, 230);
    // Looking level, the top of the view is above the horizon: on its way to the top colour.
    CameraDesc d;
    Capture cap = Render(32, 32, [&](Renderer& r) {
        r.BeginScene(CameraView(d, {32, 32}), env);
        r.EndScene();
    });
    EXPECT_GT(cap.At(16, 0).r, 60);
    EXPECT_GT(cap.At(16, 31).b, 60);
}

TEST_F(GlTest, StarsShowOnlyAsTheirAlphaRises) {
    Material sky(ShaderKind::Sky);
    sky.SetColor("_TopColor", Color::Black());
    sky.SetColor("_BottomColor", Color::Black());
    SceneEnvironment env;
    env.sky = &sky;
    auto brightPixels = [&](float alpha) {
        sky.SetColor("_StarColor", {1, 1, 1, alpha});
        Capture cap = Render(128, 128, [&](Renderer& r) {
            r.BeginScene(FrontCamera({128, 128}), env);
            r.EndScene();
        });
        int n = 0;
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) n += cap.At(x, y).Brightness() > 300 ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(brightPixels(0.f), 0);
    EXPECT_GT(brightPixels(1.f), 20);
}

TEST_F(GlTest, DottedLineShowsGapsAlongItsLengthAndAPlainLineNone) {
    const CameraView cam = OrthoFront({128, 64}, 2.f);  // 8 x 4 units
    const Vector3 points[] = {{-3.5f, 0, 0}, {0, 0, 0}, {3.5f, 0, 0}};
    Material dotted(ShaderKind::Unlit, BlendMode::Alpha);
    dotted.texture = Textures::Dot();
    dotted.textureScale = {2.f, 1.f};  // a dot every half unit: as long as the line is wide
    auto countGaps = [&](const Material* material, LineTextureMode mode) {
        LineDraw line;
        line.points = points;
        line.startWidth = line.endWidth = 0.5f;
        line.material = material;
        line.textureMode = mode;
        Capture cap = Render(128, 64, [&](Renderer& r) {
            r.BeginScene(cam, Dark());
            r.DrawLine(line);
            r.EndScene();
        });
        int gaps = 0, litPixels = 0;
        bool wasLit = false;
        const Vector3 from = cam.WorldToScreenPoint({-3.3f, 0, 0}), to = cam.WorldToScreenPoint({3.3f, 0, 0});
        for (int x = static_cast<int>(from.x); x <= static_cast<int>(to.x); ++x) {
            bool lit = cap.AtScreen(float(x), from.y).Brightness() > 400;
            if (wasLit && !lit) ++gaps;
            litPixels += lit ? 1 : 0;
            wasLit = lit;
        }
        EXPECT_GT(litPixels, 20);
        return gaps;
    };
    EXPECT_GE(countGaps(&dotted, LineTextureMode::Tile), 10);
    EXPECT_EQ(countGaps(nullptr, LineTextureMode::Stretch), 0);
}

TEST_F(GlTest, TransparentObjectsBlendBackToFrontWhateverTheSubmissionOrder) {
    const Mesh quad = Meshes::Quad(4, 4);
    const Material nearGreen = Solid(ShaderKind::Unlit, {0, 1, 0, 0.6f}, BlendMode::Alpha);
    const Material farRed = Solid(ShaderKind::Unlit, {1, 0, 0, 0.6f}, BlendMode::Alpha);
    Capture cap = Render(32, 32, [&](Renderer& r) {
        r.BeginScene(FrontCamera({32, 32}), Dark());
        r.DrawMesh(quad, nearGreen, TRS({0, 0, 0}, Quat::Identity(), Vector3{1.f}));
        r.DrawMesh(quad, farRed, TRS({0, 0, 2}, Quat::Identity(), Vector3{1.f}));
        r.EndScene();
    });
    const Rgba c = cap.AtScreen(16, 16);
    // Far first: green 0.6 over red 0.6 gives about (61, 153, 0).
    EXPECT_NEAR(c.g, 153, 12);
    EXPECT_NEAR(c.r, 61, 12);
}

// Two opaque quads at one depth: the one drawn last shows. Which that is hangs on nothing that
// changes between runs: different meshes draw in the order they were made, wherever the heap
// put them, and copies of one mesh in the order they were submitted.
TEST_F(GlTest, EquallyDeepOpaqueSurfacesOverlapTheSameWayWhereverTheirMeshesLie) {
    const Material red = Solid(ShaderKind::Unlit, Color::Red()), green = Solid(ShaderKind::Unlit, Color::Green());
    const Matrix4 here = TRS({0, 0, 0}, Quat::Identity(), Vector3{1.f});
    auto shows = [&](const Mesh& first, const Material& firstColour, const Mesh& second, const Material& secondColour) {
        Capture cap = Render(16, 16, [&](Renderer& r) {
            r.BeginScene(OrthoFront({16, 16}, 1.f), Dark());
            r.DrawMesh(first, firstColour, here, false);
            r.DrawMesh(second, secondColour, here, false);
            r.EndScene();
        });
        const Rgba c = cap.AtScreen(8, 8);
        return c.r > 200 ? "red" : c.g > 200 ? "green" : "neither";
    };
    for (int madeFirst : {0, 1}) {
        // Two slots side by side in memory; the one at the lower address is made first, then second.
        std::array<std::optional<Mesh>, 2> slot;
        slot[madeFirst].emplace(Meshes::Quad(4, 4));
        slot[1 - madeFirst].emplace(Meshes::Quad(4, 4));
        const Mesh &older = *slot[madeFirst], &newer = *slot[1 - madeFirst];
        EXPECT_STREQ(shows(older, red, newer, green), "green") << "older mesh in slot " << madeFirst;
        EXPECT_STREQ(shows(newer, green, older, red), "green") << "older mesh in slot " << madeFirst;
    }
    const Mesh one = Meshes::Quad(4, 4);
    EXPECT_STREQ(shows(one, red, one, green), "green");
    EXPECT_STREQ(shows(one, green, one, red), "red");
}

TEST_F(GlTest, LinearFogTurnsFarSurfacesIntoTheFogColour) {
    const Mesh quad = Meshes::Quad(1, 1);
    const Material white = Solid(ShaderKind::Unlit, Color::White()), litWhite = Solid(ShaderKind::Lit, Color::White());
    SceneEnvironment env = Dark();
    env.fog = {true, Color::Blue(), 5.f, 15.f};
    const CameraView cam = FrontCamera({64, 32}, 1.f);
    Capture cap = Render(64, 32, [&](Renderer& r) {
        r.BeginScene(cam, env);
        // Near and unlit on the left; far beyond the fog's end and lit on the right.
        r.DrawMesh(quad, white, TRS({-0.5f, 0, 2}, Quat::Identity(), Vector3{0.5f}));
        r.DrawMesh(quad, litWhite, TRS({10, 0, 29}, Quat::Identity(), Vector3{10.f}));
        r.EndScene();
    });
    const Vector3 n = cam.WorldToScreenPoint({-0.5f, 0, 2}), f = cam.WorldToScreenPoint({10, 0, 29});
    const Rgba nearPixel = cap.AtScreen(n.x, n.y), farPixel = cap.AtScreen(f.x, f.y);
    EXPECT_GT(nearPixel.r, 240);
    EXPECT_GT(nearPixel.b, 240);
    EXPECT_LT(farPixel.r, 10);
    EXPECT_GT(farPixel.b, 245);
}

TEST_F(GlTest, InstancedCopiesOfOneMeshKeepTheirOwnPlaceAndColourAndOffscreenOnesAreCulled) {
    const Mesh box = Meshes::Box();
    const Material red = Solid(ShaderKind::Unlit, Color::Red()), green = Solid(ShaderKind::Unlit, Color::Green()),
                   blue = Solid(ShaderKind::Unlit, Color::Blue());
    const CameraView cam = OrthoFront({96, 32}, 1.f);  // 6 x 2 units
    Capture cap = Render(96, 32, [&](Renderer& r) {
        r.BeginScene(cam, Dark());
        r.DrawMesh(box, red, TRS({-2, 0, 0}, Quat::Identity(), Vector3{1.f}), false);
        r.DrawMesh(box, green, TRS({0, 0, 0}, Quat::Identity(), Vector3{1.f}), false);
        r.DrawMesh(box, blue, TRS({2, 0, 0}, Quat::Identity(), Vector3{1.f}), false);
        r.DrawMesh(box, blue, TRS({50, 0, 0}, Quat::Identity(), Vector3{1.f}), false);
        r.EndScene();
        EXPECT_EQ(r.Stats().meshesDrawn, 3);
        EXPECT_EQ(r.Stats().meshesCulled, 1);
    });
    for (auto [x, channel] : {std::pair{-2.f, 0}, {0.f, 1}, {2.f, 2}}) {
        const Vector3 s = cam.WorldToScreenPoint({x, 0, 0});
        const Rgba c = cap.AtScreen(s.x, s.y);
        const int v[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k] > 200, k == channel) << "box at x=" << x;
    }
}

TEST_F(GlTest, EditedVerticesAreDrawnWhereTheyNowAre) {
    Mesh quad = Meshes::Quad(1, 1);
    const Material white = Solid(ShaderKind::Unlit, Color::White());
    const CameraView cam = OrthoFront({64, 32}, 1.f);  // 4 x 2 units
    auto draw = [&] {
        return Render(64, 32, [&](Renderer& r) {
            r.BeginScene(cam, Dark());
            r.DrawMesh(quad, white, Matrix4{1.f});
            r.EndScene();
        });
    };
    const Vector3 left = cam.WorldToScreenPoint({-1.2f, 0, 0}), right = cam.WorldToScreenPoint({1.2f, 0, 0});
    for (Vector3& v : quad.EditVertices()) v.x -= 1.2f;
    Capture a = draw();
    EXPECT_GT(a.AtScreen(left.x, left.y).Brightness(), 700);
    EXPECT_LT(a.AtScreen(right.x, right.y).Brightness(), 30);
    for (Vector3& v : quad.EditVertices()) v.x += 2.4f;
    Capture b = draw();
    EXPECT_LT(b.AtScreen(left.x, left.y).Brightness(), 30);
    EXPECT_GT(b.AtScreen(right.x, right.y).Brightness(), 700);
}

TEST_F(GlTest, ParticlesAreCameraFacingQuadsAddingTheirColour) {
    const ParticleVertex particles[] = {{{-1, 0, 0}, 1.f, {1, 0.5f, 0, 1}, 0.f}, {{1, 0, 0}, 1.f, {0, 0, 1, 1}, 45.f}};
    Material alpha(ShaderKind::Unlit, BlendMode::Alpha);
    alpha.texture = std::make_shared<Texture>(1, 1, TextureFormat::RGBA8, Color::White());
    const CameraView cam = OrthoFront({64, 32}, 1.f);
    Capture cap = Render(64, 32, [&](Renderer& r) {
        r.BeginScene(cam, Dark());
        ParticleDraw soft;  // the default: a soft white disc, additive
        soft.particles = std::span(particles, 1);
        r.DrawParticles(soft);
        ParticleDraw square;
        square.particles = std::span(particles + 1, 1);
        square.material = &alpha;
        r.DrawParticles(square);
        r.EndScene();
    });
    const Vector3 a = cam.WorldToScreenPoint({-1, 0, 0}), b = cam.WorldToScreenPoint({1, 0, 0});
    const Rgba centre = cap.AtScreen(a.x, a.y);
    EXPECT_GT(centre.r, 200);
    EXPECT_NEAR(centre.g, centre.r / 2, 20);
    // The soft disc fades out before its corner; the square particle, turned 45 degrees,
    // reaches further along the axes than a square would.
    EXPECT_LT(cap.AtScreen(a.x + 7, a.y + 7).Brightness(), 40);
    EXPECT_GT(cap.AtScreen(b.x + 8, b.y).b, 200);
    EXPECT_LT(cap.AtScreen(b.x + 7, b.y + 7).b, 30);
}

}  // namespace
}  // namespace engine::testing
