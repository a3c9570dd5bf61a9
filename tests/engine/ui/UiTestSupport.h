#pragma once
// A fresh engine with the interface module and a pointer fed by the test, plus one headless
// GL ES renderer for the whole program to draw the interface into small off-screen captures
// through the real draw passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/SceneKit.h"
#include "tests/support/TestFinger.h"
#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiModule.h"

namespace uitest {

using namespace engine;

// The test's finger: events queued here reach Input at the start of the next frame.
using PointerFeed = testsupport::TestFinger;

struct Rgba {
    int r, g, b, a;
    int Brightness() const { return r + g + b; }
};

class Pixels {
public:
    Pixels(int w, int h, std::vector<uint8_t> topFirst) : _w(w), _h(h), _p(std::move(topFirst)) {}
    int Width() const { return _w; }
    int Height() const { return _h; }
    // Addressed as screen points are: origin at the bottom left.
    Rgba At(int x, int y) const {
        const uint8_t* p = &_p[(static_cast<size_t>(_h - 1 - y) * _w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

private:
    int _w, _h;
    std::vector<uint8_t> _p;
};

// Where a test saves a capture for people to look at: a file in the folder named by
// LIFTLOAD_UI_CAPTURES, or nowhere (empty) when it is not set.
inline std::string CapturePath(const char* name) {
    const char* dir = std::getenv("LIFTLOAD_UI_CAPTURES");
    return dir ? std::string(dir) + "/" + name + ".png" : std::string();
}

// Draws the frame's passes (as the render module does) into a w x h capture of the screen, with
// the program's shared renderer; saved as a PNG when `savePath` is given.
inline Pixels DrawScreen(int w, int h, Color clear = Color::Black(), const std::string& savePath = {}) {
    Renderer& r = *engine::testing::SharedRenderer(nullptr);
    RenderTarget target(w, h, 4);
    EXPECT_TRUE(target.Valid()) << target.Error();
    r.BeginFrame(&target, {}, clear);
    FrameContext ctx{r, {w, h}, true};
    RenderPasses::RunAll(ctx);
    r.EndFrame();
    std::vector<uint8_t> pixels;
    target.ReadPixels(pixels);
    if (!savePath.empty()) target.SavePng(savePath);
    return Pixels(w, h, std::move(pixels));
}

class UiTest : public ::testing::Test {
public:
    static bool HaveGl() { return engine::testing::SharedRenderer(nullptr) != nullptr; }

protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    PointerFeed& feed = engine->AddModule<PointerFeed>();
    UiModule& ui = engine->AddModule<UiModule>();

    void SetScreen(int w, int h) { engine->input().SetScreenSize(w, h); }

    // One frame with these pointer events.
    void Frame() { engine->Frame(); }
    void Down(Vector2 p) {
        feed.Add(InputEvent::Kind::PointerDown, p);
        Frame();
    }
    void Move(Vector2 p) {
        feed.Add(InputEvent::Kind::PointerMove, p);
        Frame();
    }
    void Up(Vector2 p) {
        feed.Add(InputEvent::Kind::PointerUp, p);
        Frame();
    }
    void Tap(Vector2 p) {
        Down(p);
        Up(p);
    }

    Pixels Capture(int w, int h, Color clear = Color::Black(), const std::string& savePath = {}) {
        return DrawScreen(w, h, clear, savePath);
    }
};

// Pixel tests start with REQUIRE_GL() of the shared drawing kit: a skip where no GL context can
// be made at all, a failure for anything else.

}  // namespace uitest
