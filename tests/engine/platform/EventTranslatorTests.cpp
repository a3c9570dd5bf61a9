/*
 * Checks how raw SDL events become the engine's PlatformEvents, and what the windowed and headless
 * platforms do on a machine without a display. The translator tests build SDL_Event values by
 * hand, pass them one at a time to an EventTranslator and inspect what it appended to the output
 * vector, so they open no window. The translator keeps state between calls, namely the sizes and
 * which finger is the pointer, so the order of the calls is part of each test. The platform tests
 * use the factory functions and judge them by returned values and captured log lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlDevice.h"

namespace engine {
namespace {

// The defaults describe an ordinary left click from a mouse with id 0; a test overrides them to
// build clicks that must produce nothing.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not in window points like the
// mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(EventTranslator, MousePositionsBecomeDrawablePixelsFromTheBottomLeft) {
    sdl::EventTranslator tr;
    tr.SetSizes({540, 960}, {1080, 1920});  // a high-DPI window: two pixels per point
    std::vector<PlatformEvent> out;
    // x scales by 1080 / 540, so 10 becomes 20; y is scaled and then flipped, 1920 - 0 * 2 = 1920.
    tr.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 0), out);
    tr.Translate(MouseButton(SDL_MOUSEBUTTONUP, 540, 960), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, PlatformEventType::PointerDown);
    EXPECT_FLOAT_EQ(out[0].position.x, 20.f);
    EXPECT_FLOAT_EQ(out[0].position.y, 1920.f);  // the window's top row is the screen's top
    EXPECT_EQ(out[1].type, PlatformEventType::PointerUp);
    EXPECT_FLOAT_EQ(out[1].position.x, 1080.f);
    EXPECT_FLOAT_EQ(out[1].position.y, 0.f);
}

TEST(EventTranslator, OnlyTheLeftButtonAndOnlyTheFirstFingerArePointers) {
    sdl::EventTranslator tr;
    tr.SetSizes({100, 200}, {100, 200});
    std::vector<PlatformEvent> out;
    tr.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), out);
    // SDL can synthesise mouse events from touches and marks them with this id; taking them too
    // would report one tap twice.
    tr.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), out);
    EXPECT_TRUE(out.empty());

    tr.Translate(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), out);
    tr.Translate(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), out);    // second finger: ignored
    tr.Translate(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f), out);  // ignored
    tr.Translate(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), out);
    tr.Translate(Finger(SDL_FINGERUP, 8, 0.8f, 0.8f), out);      // ignored
    tr.Translate(Finger(SDL_FINGERUP, 7, 0.5f, 1.0f), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, PlatformEventType::PointerDown);
    EXPECT_FLOAT_EQ(out[0].position.x, 25.f);
    // A quarter of the way down 200 pixels is 50 from the top, hence 150 from the bottom.
    EXPECT_FLOAT_EQ(out[0].position.y, 150.f);
    EXPECT_EQ(out[1].type, PlatformEventType::PointerMove);
    EXPECT_EQ(out[2].type, PlatformEventType::PointerUp);
    EXPECT_FLOAT_EQ(out[2].position.y, 0.f);

    // Once the first finger is up, the next one to touch becomes the pointer.
    out.clear();
    tr.Translate(Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, PlatformEventType::PointerDown);
}

TEST(EventTranslator, KeysByNameWithTheBackButtonAsEscapeAndNoRepeats) {
    sdl::EventTranslator tr;
    std::vector<PlatformEvent> out;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    tr.Translate(e, out);
    // Holding a key sends more SDL_KEYDOWN events with repeat set; this one must add nothing, so
    // four key events give three results.
    e.key.repeat = 1;
    tr.Translate(e, out);
    e.key.repeat = 0;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    tr.Translate(e, out);
    e.key.keysym.sym = SDLK_SPACE;
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    tr.Translate(e, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].key, "Escape");
    EXPECT_EQ(out[1].key, "Escape");
    EXPECT_EQ(out[2].key, "Space");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    tr.Translate(quit, out);
    EXPECT_EQ(out.back().type, PlatformEventType::Quit);
}

TEST(WindowedPlatform, WithoutADisplayFailsWithAMessageThatSuggestsHeadless) {
    // With one of these set SDL might find a video driver, and the failure path under test would
    // not be reached.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER"))
        GTEST_SKIP() << "a display is configured here; this test needs none";
    // Must exist before the platform is created, because the error is logged during that call.
    LogCapture log;
    std::string error;
    auto platform = CreateWindowedPlatform({}, &error);
    EXPECT_EQ(platform, nullptr);
    EXPECT_NE(error.find("No display"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "--headless"));
}

TEST(HeadlessPlatform, HasNoContextUntilAskedThenAGlEsOne) {
    PlatformConfig config;
    config.width = 1080;
    config.height = 1920;
    auto platform = CreateHeadlessPlatform(config);
    EXPECT_TRUE(platform->IsHeadless());
    EXPECT_EQ(platform->ScreenSize(), (IntSize{1080, 1920}));
    EXPECT_FALSE(platform->HasGraphics());
    std::vector<PlatformEvent> events;
    platform->PollEvents(events);
    EXPECT_TRUE(events.empty());
    // An assertion rather than a skip: a machine without a usable EGL fails this test.
    ASSERT_TRUE(platform->EnsureGraphics()) << "needs EGL + Mesa (libegl-mesa0, libgl1-mesa-dri)";
    EXPECT_TRUE(platform->HasGraphics());
    EXPECT_TRUE(platform->EnsureGraphics());  // kept, not remade
}

TEST(HeadlessPlatform, VibrationIsLoggedNotPlayed) {
    auto platform = CreateHeadlessPlatform({});
    LogCapture log;
    platform->Vibrate(40);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "40 ms"));
}

}  // namespace
}  // namespace engine
