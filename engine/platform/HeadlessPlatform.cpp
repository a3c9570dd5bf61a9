// The headless back end: no window, no audio, no events. A GL ES 3 context is made only when a
// capture asks for one, through SDL's off-screen video driver (EGL; on a machine without a GPU,
// Mesa's llvmpipe software renderer). Everything is drawn into framebuffer objects then.
#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlDevice.h"

namespace engine {

namespace {

class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(PlatformConfig config) : _config(std::move(config)) {
        std::string error;
        _acquired = sdl::SdlLibrary::Acquire(SDL_INIT_TIMER, &error);
        if (!_acquired) Log::Warning("SDL timer unavailable headless: " + error);
    }

    ~HeadlessPlatform() override {
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
        if (_video) sdl::SdlLibrary::Release(SDL_INIT_VIDEO);
        if (_acquired) sdl::SdlLibrary::Release(SDL_INIT_TIMER);
    }

    bool IsHeadless() const override { return true; }
    void PollEvents(std::vector<PlatformEvent>&) override {}
    IntSize ScreenSize() const override { return {_config.width, _config.height}; }
    IntSize WindowSize() const override { return ScreenSize(); }

    bool EnsureGraphics() override {
        if (_context) return true;
        if (_failed) return false;
        _failed = true;  // one attempt, one error message
        // Headless means no window whatever the environment says: force the off-screen driver.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        std::string error;
        if (!sdl::SdlLibrary::Acquire(SDL_INIT_VIDEO, &error)) {
            Log::Error("No off-screen GL ES context: SDL's offscreen video driver did not start (" + error +
                       "); it needs EGL with Mesa (libegl-mesa0, libgl1-mesa-dri)");
            return false;
        }
        _video = true;
        if (!sdl::SdlLibrary::PinGlLibrary(&error)) {
            Log::Error("No off-screen GL ES context: the EGL library did not load (" + error +
                       "); it needs EGL with Mesa (libegl-mesa0, libgl1-mesa-dri)");
            return false;
        }
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        // The surface itself is never drawn to; all frames go into framebuffer objects.
        _window = SDL_CreateWindow("Liftload (headless)", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (_window) _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            Log::Error(std::string("No off-screen GL ES 3.0 context: ") + SDL_GetError() +
                       " (needs EGL with Mesa: libegl-mesa0, libgl1-mesa-dri)");
            if (_window) SDL_DestroyWindow(_window);
            _window = nullptr;
            return false;
        }
        SDL_GL_MakeCurrent(_window, _context);
        _failed = false;
        return true;
    }

    bool HasGraphics() const override { return _context != nullptr; }
    void Present() override {}

    double RealSeconds() const override {
        static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
    }

    // A headless run has no device to buzz and must never start a browser.
    void Vibrate(int milliseconds) override {
        if (milliseconds > 0) Log::Info("Vibrate " + std::to_string(milliseconds) + " ms (headless)");
    }
    bool OpenUrl(std::string_view url) override { return sdl::OpenUrl(url, false); }
    std::string PersistentDataPath() override { return sdl::PrefPath(_config); }

private:
    PlatformConfig _config;
    bool _acquired = false;
    bool _video = false;
    bool _failed = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
};

}  // namespace

std::unique_ptr<Platform> CreateHeadlessPlatform(const PlatformConfig& config) {
    return std::make_unique<HeadlessPlatform>(config);
}

}  // namespace engine
