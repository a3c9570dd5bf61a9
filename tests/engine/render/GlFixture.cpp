/*
 * Keeps one lazily made platform, renderer and font for the rendering tests, and turns a draw
 * callback into pixels they can inspect. SetUp triggers the creation on first use, then skips or
 * fails according to how far it got. R and TestFont read the same shared state, and R dereferences
 * the renderer unchecked, so call them after SetUp has passed.
 */
#include "GlFixture.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine::testing {

namespace {
struct Shared {
    bool tried = false;
    bool haveContext = false;
    std::string why;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Renderer> renderer;
    std::shared_ptr<Font> font;

    ~Shared() {
        // The renderer's GL objects go before the context that owns them.
        font.reset();
        renderer.reset();
        platform.reset();
    }
};

Shared& Get() {
    static Shared shared;
    if (!shared.tried) {
        // Set before the attempt, so a failure is remembered: later tests get the same reason at
        // once instead of trying again.
        shared.tried = true;
        shared.platform = CreateHeadlessPlatform({});
        LogCapture quiet;
        if (!shared.platform->EnsureGraphics()) {
            shared.why = "no GL ES 3 context could be made (needs EGL with Mesa: libegl-mesa0, libgl1-mesa-dri)";
            return shared;
        }
        shared.haveContext = true;
        std::string error;
        shared.renderer = Renderer::Create(&error);
        if (!shared.renderer) shared.why = "the renderer did not start: " + error;
        shared.font = Font::Load(LIFTLOAD_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf", &error);
        if (!shared.font) shared.why = error;
    }
    return shared;
}
}  // namespace

void GlTest::SetUp() {
    Shared& s = Get();
    // No context at all is the one reason to skip; a context the renderer cannot use is a fault.
    if (!s.haveContext) GTEST_SKIP() << s.why;
    ASSERT_TRUE(s.renderer && s.font) << s.why;
}

Renderer& GlTest::R() { return *Get().renderer; }
const std::shared_ptr<Font>& GlTest::TestFont() { return Get().font; }

Capture GlTest::Render(int width, int height, const std::function<void(Renderer&)>& draw, Color clear) {
    RenderTarget target(width, height, 4);
    EXPECT_TRUE(target.Valid()) << target.Error();
    Renderer& r = R();
    r.BeginFrame(&target, {}, clear);
    draw(r);
    r.EndFrame();
    // Read back only after EndFrame, once the callback's drawing is finished.
    std::vector<uint8_t> pixels;
    target.ReadPixels(pixels);
    return Capture(width, height, std::move(pixels));
}

}  // namespace engine::testing
