#pragma once
// A small world for scene-component tests: an engine with the render module over a headless
// "screen" of a chosen size. Pixel tests share one GL ES context and renderer for the whole
// program (made on first use) and read captures back through the module's callback; the
// other tests never touch GL.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneComponents.h"

namespace engine::testing {

struct Rgba {
    int r, g, b, a;
    int Brightness() const { return r + g + b; }
};

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
    // Addressed like screen points: origin at the bottom left.
    Rgba AtScreen(float x, float y) const;
    Rgba AtScreen(const Vector3& p) const { return AtScreen(p.x, p.y); }
};

// The shared renderer, or null (with the reason) when this machine has no GL ES context.
Renderer* SharedRenderer(std::string* why);

struct World {
    explicit World(IntSize screen = {1080, 1920}, bool withGl = false, uint64_t seed = 0);
    ~World();
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;

    // Runs one frame with a capture due and returns what it drew.
    Pixels CaptureFrame();
    GameObject& Create(std::string_view name) { return engine->CreateObject(name); }
};

// Skips the test when there is no GL ES context at all (a renderer that fails on one is a fault).
#define REQUIRE_GL()                                                   \
    do {                                                               \
        std::string why;                                               \
        if (!::engine::testing::SharedRenderer(&why)) {                \
            if (why.rfind("no context", 0) == 0) GTEST_SKIP() << why;  \
            FAIL() << why;                                             \
        }                                                              \
    } while (0)

}  // namespace engine::testing
