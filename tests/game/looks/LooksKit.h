#pragma once
// A headless world with the render module over one shared GL ES context for the looks tests,
// and the few pixel helpers they need. Captures are read back through the module's callback;
// LIFTLOAD_TEST_CAPTURES=DIR keeps each one as a PNG to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/physics/components/PhysicsComponents.h"
#include "engine/platform/Platform.h"
#include "engine/render/ImageIO.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneComponents.h"

namespace looks {

using namespace engine;

struct Rgb {
    int r, g, b, a;
    int Brightness() const { return r + g + b; }
};

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
    // Screen points: origin at the bottom left.
    Rgb At(const Vector3& p) const {
        const int x = std::clamp(int(p.x), 0, width - 1), y = std::clamp(height - 1 - int(p.y), 0, height - 1);
        const uint8_t* q = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {q[0], q[1], q[2], q[3]};
    }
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

inline Renderer* SharedRenderer(std::string* why) {
    static SharedGl gl;
    if (!gl.tried) {
        gl.tried = true;
        gl.platform = CreateHeadlessPlatform({});
        LogCapture quiet;
        if (!gl.platform->EnsureGraphics()) {
            gl.why = "no context: no GL ES 3 context could be made here";
        } else {
            std::string error;
            gl.renderer = Renderer::Create(&error);
            if (!gl.renderer) gl.why = "the renderer did not start: " + error;
        }
    }
    if (why) *why = gl.why;
    return gl.renderer.get();
}

#define REQUIRE_GL()                                                  \
    do {                                                              \
        std::string why;                                              \
        if (!::looks::SharedRenderer(&why)) {                         \
            if (why.rfind("no context", 0) == 0) GTEST_SKIP() << why; \
            FAIL() << why;                                            \
        }                                                             \
    } while (0)

struct World {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;

    explicit World(IntSize screen = {64, 64}, bool withGl = false) {
        PlatformConfig config;
        config.width = screen.width;
        config.height = screen.height;
        platform = CreateHeadlessPlatform(config);
        engine = std::make_unique<Engine>(EngineOptions{});
        engine->input().SetScreenSize(screen.width, screen.height);
        engine->AddModule<PhysicsModule>();
        Physics::SetGravity(Vector3{0.f});  // the figures hold the pose they were built in
        RenderModuleDef def;
        def.captureSize = screen;
        if (withGl) def.sharedRenderer = SharedRenderer(nullptr);
        render = &engine->AddModule<RenderModule>(*platform, def);
    }
    ~World() {
        engine.reset();
        platform.reset();
    }
    GameObject& Create(std::string_view name) { return engine->CreateObject(name); }

    Pixels Capture(const std::string& tag) {
        Pixels out;
        render->RequestCapture({0.0, "", [&](const RenderTarget& t) {
                                    out.width = t.Size().width;
                                    out.height = t.Size().height;
                                    t.ReadPixels(out.rgba);
                                }});
        engine->Frame();
        if (const char* dir = std::getenv("LIFTLOAD_TEST_CAPTURES"); dir && !out.rgba.empty())
            WritePng(std::string(dir) + "/looks-" + tag + ".png", out.width, out.height, out.rgba.data(), nullptr);
        EXPECT_EQ(out.rgba.size(), size_t(out.width) * size_t(out.height) * 4) << "nothing was captured";
        if (out.rgba.empty()) out = {1, 1, std::vector<uint8_t>(4, 0)};
        return out;
    }
};

}  // namespace looks
