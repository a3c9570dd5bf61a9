// The input providers: what a tap, a hold and a vertical swipe read frame by frame, and that
// none of them listens while the level is being played.
#include "game/input/InputProviders.h"

#include <cmath>
#include <vector>

#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiModule.h"
#include "tests/game/input/InputTestSupport.h"

using namespace inputtest;

namespace {

std::vector<float> Reads(InputEnv& env, TapInputProvider& p, int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        env.Frame();
        out.push_back(p.Value());
    }
    return out;
}

// A tap adds s x the tap multiplier once a frame for 0.1 s (six frames at 60 a second, the
// frames' durations summed in single precision), then reads 0.
TEST(TapInputProvider, ATapIsABurstOfSixFramesThenZero) {
    struct Case {
        float s, multiplier;
    };
    for (const Case c : {Case{1.f, 1.f}, Case{2.f, 1.5f}}) {
        InputEnv env(c.s);
        auto& tap = env.engine->CreateObject("Tap").Add<TapInputProvider>();
        tap.SetTapMultiplier(c.multiplier);
        env.Frame();
        ASSERT_FLOAT_EQ(Time::deltaTime(), 1.f / 60.f);
        env.Down();
        env.Up();
        const float k = c.s * c.multiplier;
        EXPECT_EQ(Reads(env, tap, 9), (std::vector<float>{k, 2 * k, 3 * k, 4 * k, 5 * k, 6 * k, 0, 0, 0})) << "s " << c.s;
    }
}

TEST(TapInputProvider, NoProviderListensWhileTheLevelIsBeingPlayed) {
    InputEnv env;
    auto& tap = env.engine->CreateObject("Tap").Add<TapInputProvider>();
    auto& hold = env.engine->CreateObject("Hold").Add<HoldInputProvider>();
    env.Playing(true);
    env.Down();
    for (int i = 0; i < 20; ++i) env.Frame();
    env.Up();
    env.Frame();
    EXPECT_EQ(tap.Value(), 0.f);
    EXPECT_EQ(hold.Value(), 0.f);
    env.events->IsPaused = true;  // paused: listening again
    env.Down();
    env.Frame();
    EXPECT_EQ(tap.Value(), 1.f);
}

// Held past 0.1 s the burst stops and s x the hold multiplier is added every frame, without
// limit, until the release, which reads 0 at once and starts no further burst.
TEST(HoldInputProvider, AHoldGrowsBySTimesTheMultiplierEachFrameUntilTheRelease) {
    InputEnv env(1.5f);
    auto& hold = env.engine->CreateObject("Hold").Add<HoldInputProvider>();
    hold.SetHoldMultiplier(2.f);
    env.Frame();
    env.Down();
    std::vector<float> reads;
    for (int i = 0; i < 40; ++i) {
        env.Frame();
        reads.push_back(hold.Value());
    }
    // Five frames of the burst (1.5 each), then 3 a frame from the sixth frame on.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(reads[i], 1.5f * (i + 1)) << "frame " << i;
    for (size_t i = 5; i < reads.size(); ++i) EXPECT_FLOAT_EQ(reads[i] - reads[i - 1], 3.f) << "frame " << i;
    env.Up();
    env.Frame();
    EXPECT_EQ(hold.Value(), 0.f);
    for (int i = 0; i < 10; ++i) env.Frame();
    EXPECT_EQ(hold.Value(), 0.f);
}

// A short tap bursts on the press and again on the release.
TEST(HoldInputProvider, AShortTapBurstsAgainOnItsRelease) {
    InputEnv env;
    auto& hold = env.engine->CreateObject("Hold").Add<HoldInputProvider>();
    env.Frame();
    env.Down();
    env.Frame();
    env.Frame();
    EXPECT_EQ(hold.Value(), 2.f);
    env.Up();
    env.Frame();
    EXPECT_EQ(hold.Value(), 3.f);  // the new burst starts on the running value
    for (int i = 0; i < 10; ++i) env.Frame();
    EXPECT_EQ(hold.Value(), 0.f);
}

// However fast the finger flicks, and whatever the sensitivity, the swipe reads at most 30 either
// way; a slow drag reads less; the release reads 0.
TEST(SwipeInputProvider, NeverBeyondThirtyEitherWay) {
    for (float s : {1.f, 8.f}) {
        InputEnv env(s);
        GameObject& cam = env.engine->CreateObject("Camera");
        cam.transform().SetPosition({0.f, 0.f, -10.f});
        auto& camera = cam.Add<Camera>();
        auto& swipe = env.engine->CreateObject("Swipe").Add<SwipeInputProvider>();
        swipe._camera = &camera;
        env.Frame();
        env.Down({540.f, 100.f});
        env.Frame();
        float high = 0.f, low = 0.f;
        const float ys[] = {1900.f, 50.f, 1800.f, 900.f, 905.f, 0.f, 1920.f};
        for (float y : ys) {
            env.Move({200.f, y});
            env.Frame();
            EXPECT_LE(std::abs(swipe.Value()), 30.f) << "s " << s << " at y " << y;
            high = std::max(high, swipe.Value());
            low = std::min(low, swipe.Value());
        }
        EXPECT_EQ(high, 30.f);
        EXPECT_EQ(low, -30.f);
        env.Move({200.f, 1925.f});  // 5 pixels up: a slow drag
        env.Frame();
        EXPECT_GT(swipe.Value(), 0.f);
        EXPECT_LT(swipe.Value(), 30.f);
        env.Up({200.f, 1925.f});
        env.Frame();
        EXPECT_EQ(swipe.Value(), 0.f);
    }
}

}  // namespace

namespace {

// The joystick gives the direction from its centre to the finger, at most 1 long; the torsion
// provider scales it by s and its per-axis factors (-1 inverts an axis, 0 ignores it), and
// reads zero once the finger lifts.
TEST(TorsionInputProvider, TheJoysticksDirectionScaledPerAxis) {
    InputEnv env(2.f);
    env.engine->AddModule<UiModule>();
    Canvas& canvas = ui::CreateCanvas("Canvas");
    // 400 x 400 design pixels centred at (540, 400) of the 1080 x 1920 screen.
    Image& area = ui::CreateImage(canvas.transform(), "Stick", RectDef::At({0.5f, 0.f}, {0.f, 400.f}, {400.f, 400.f}));
    auto& stick = area.gameObject().Add<Joystick>();
    auto& torsion = env.engine->CreateObject("Torsion").Add<TorsionInputProvider>();
    torsion._joystick = &stick;
    torsion._directions = {-1.f, 0.f};
    env.Frame();

    env.Down({640.f, 400.f});  // half way to the right edge
    env.Frame();
    EXPECT_NEAR(stick.Direction().x, 0.5f, 1e-4f);
    EXPECT_NEAR(stick.Direction().y, 0.f, 1e-4f);
    EXPECT_NEAR(torsion.Value().x, -1.f, 1e-4f);
    EXPECT_EQ(torsion.Value().y, 0.f);
    env.Move({540.f, 1400.f});  // far above: full length straight up
    env.Frame();
    EXPECT_NEAR(stick.Direction().y, 1.f, 1e-4f);
    EXPECT_NEAR(stick.Direction().x, 0.f, 1e-4f);
    env.Up({540.f, 1400.f});
    env.Frame();
    EXPECT_EQ(stick.Direction(), Vector2(0.f));
    EXPECT_EQ(torsion.Value(), Vector2(0.f));
}

}  // namespace
