/*
 * Builds the small engine worlds that tests run in and reads drawn frames back as pixels. A world
 * that asks for GL borrows the one renderer kept here for the whole program, while each world owns
 * its own platform and engine. A capture is queued as a request, one frame is run, and the
 * request's callback copies the pixels out.
 */
#include "SceneKit.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/render/RenderTarget.h"

namespace engine::testing {

namespace {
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
SharedGl& Gl() {
    static SharedGl gl;
    return gl;
}
}  // namespace

Renderer* SharedRenderer(std::string* why) {
    SharedGl& gl = Gl();
    if (!gl.tried) {
        // Set before the attempt, so a failure is remembered with its reason and not tried again
        // by every later test.
        gl.tried = true;
        gl.platform = CreateHeadlessPlatform({});
        LogCapture quiet;
        if (!gl.platform->EnsureGraphics()) {
            // REQUIRE_GL skips a test only when the reason starts with "no context" and fails it
            // otherwise, so that prefix must stay.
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

Rgba Pixels::AtScreen(float x, float y) const {
    const int px = std::clamp(static_cast<int>(x), 0, width - 1);
    // Screen y counts up from the bottom but rows are stored top first. With a height of 64, y = 0
    // reads row 63 and y = 63 reads row 0; points outside are clamped to the nearest edge pixel.
    const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
    const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

World::World(IntSize screen, bool withGl, uint64_t seed) {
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

World::~World() {
    // The render module inside the engine was given a reference to the platform, so the engine
    // goes first.
    engine.reset();
    platform.reset();
}

Pixels World::CaptureFrame() {
    Pixels out;
    // A time of 0 is already due, so the very next frame takes it. The callback writes to a local
    // by reference, which works because that frame runs before this function returns.
    render->RequestCapture({0.0, "", [&](const RenderTarget& t) {
                                out.width = t.Size().width;
                                out.height = t.Size().height;
                                t.ReadPixels(out.rgba);
                            }});
    engine->Frame();
    // LIFTLOAD_TEST_CAPTURES=DIR keeps every capture as a PNG named after its test, to look at.
    if (const char* dir = std::getenv("LIFTLOAD_TEST_CAPTURES"); dir && !out.rgba.empty()) {
        // Counts across the whole program, so several captures in one test get different file
        // names.
        static int n = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string path = std::string(dir) + "/" + (info ? info->name() : "capture") + "-" + std::to_string(++n) + ".png";
        WritePng(path, out.width, out.height, out.rgba.data(), nullptr);
    }
    EXPECT_EQ(out.rgba.size(), static_cast<size_t>(out.width) * out.height * 4) << "nothing was captured";
    // After a failed capture one black pixel takes the frame's place, so that AtScreen still has
    // something to index and the test can run on to its end.
    if (out.rgba.empty()) out = {1, 1, std::vector<uint8_t>(4, 0)};
    return out;
}

}  // namespace engine::testing
