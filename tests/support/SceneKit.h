#pragma once
// A small world for tests that draw: an engine with the render module over a headless "screen"
// of a chosen size. Pixel tests share one GL ES context and renderer for the whole program
// (made on first use) and read captures back through the module's callback; the other tests
// never touch GL. LIFTLOAD_TEST_CAPTURES=DIR keeps every capture as a PNG to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/ImageIO.h"
#include "engine/scene/RenderModule.h"
#include "engine/render/RenderTarget.h"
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
    Rgba AtScreen(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, width - 1);
        const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    Rgba AtScreen(const Vector3& p) const { return AtScreen(p.x, p.y); }
};

struct SharedGl {
    bool tried = false;
    std::string why;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Renderer> renderer;
    ~SharedGl() {
        renderer.reset();  // its GL objects go before the context
        platform.reset();
    }
};

// The shared renderer, or null (with the reason) when this machine has no GL ES context.
inline Renderer* SharedRenderer(std::string* why) {
    static SharedGl gl;
    if (!gl.tried) {
        gl.tried = true;
        gl.platform = CreateHeadlessPlatform({});
        LogCapture quiet;
        if (!gl.platform->EnsureGraphics()) {
            gl.why = "no context: no GL ES 3 context could be made here (needs EGL with Mesa)";
        } else {
            std::string error;
            gl.renderer = Renderer::Create(&error);
            if (!gl.renderer) gl.why = "the renderer did not start: " + error;
        }
    }
    if (why) *why = gl.why;
    return gl.renderer.get();
}

struct World {
    explicit World(IntSize screen = {1080, 1920}, bool withGl = false, uint64_t seed = 0) {
        PlatformConfig config;
        config.width = screen.width;
        config.height = screen.height;
        platform = CreateHeadlessPlatform(config);
        EngineOptions options;
        options.seed = seed;
        engine = std::make_unique<Engine>(options);
        engine->input().SetScreenSize(screen.width, screen.height);  // before the first frame sets it
        RenderModuleDef def;
        def.captureSize = screen;
        if (withGl) def.sharedRenderer = SharedRenderer(nullptr);
        render = &engine->AddModule<RenderModule>(*platform, def);
    }
    ~World() {
        engine.reset();
        platform.reset();
    }
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;

    // Runs one frame with a capture due and returns what it drew. A kept PNG is named `name`,
    // or after the running test and a count when no name is given.
    Pixels CaptureFrame(const std::string& name = {}) {
        Pixels out;
        render->RequestCapture({0.0, "", [&](const RenderTarget& t) {
                                    out.width = t.Size().width;
                                    out.height = t.Size().height;
                                    t.ReadPixels(out.rgba);
                                }});
        engine->Frame();
        if (const char* dir = std::getenv("LIFTLOAD_TEST_CAPTURES"); dir && !out.rgba.empty()) {
            static int n = 0;
            std::string file = name;
            if (file.empty()) {
                const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
                file = std::string(info ? info->name() : "capture") + "-" + std::to_string(++n);
            }
            WritePng(std::string(dir) + "/" + file + ".png", out.width, out.height, out.rgba.data(), nullptr);
        }
        EXPECT_EQ(out.rgba.size(), static_cast<size_t>(out.width) * out.height * 4) << "nothing was captured";
        if (out.rgba.empty()) out = {1, 1, std::vector<uint8_t>(4, 0)};
        return out;
    }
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
