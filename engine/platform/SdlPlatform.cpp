// The windowed back end: an SDL window with a GL ES 3.0 context, 4x MSAA and vsync.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlDevice.h"

namespace engine {

namespace {

// Describes the framebuffer and context to ask for. SDL reads these attributes when it creates the
// window and the context, so this must run before both, and again before a retry. The reset drops
// values left by an earlier attempt.
void SetContextAttributes(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Multisampling needs at least two samples: 4 sets the pair to 1 and 4, while 1 or 0 sets both
    // to 0.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

// Owns the window, its context and the sizes last read from them. The other methods rely on a
// successful Open; CreateWindowedPlatform hands out only opened instances, which is why Present
// uses the window without a check.
class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(PlatformConfig config) : _config(std::move(config)) {}

    // Undoes Open in reverse order and also cleans up after an Open that stopped halfway, since
    // each member shows whether its step was reached. _haptics is destroyed after this body and
    // releases its own subsystem.
    ~SdlPlatform() override {
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
        if (_acquired) sdl::SdlLibrary::Release(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // The steps build on each other: video, the GL library, the window, then the context. `error`
    // must not be null, because the failure paths read the text already in it and wrap it. After
    // false the object is fit only for destruction.
    bool Open(std::string* error) {
        if (!sdl::SdlLibrary::Acquire(SDL_INIT_VIDEO | SDL_INIT_EVENTS, error)) {
            *error = "No display available (" + *error + "). Run with --headless to play without a window.";
            return false;
        }
        _acquired = true;
        // SDL falls back to its off-screen driver when there is no X11 or Wayland display; a
        // "window" there is invisible, which nobody asking for a window wants.
        const char* driver = SDL_GetCurrentVideoDriver();
        // Naming the driver in SDL_VIDEODRIVER counts as consent: with it set to "dummy" that
        // driver is accepted, while the same driver reached by SDL's own fallback is an error.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
            !(asked && !std::strcmp(asked, driver))) {
            *error = std::string("No display available (SDL found only its '") + driver +
                     "' video driver; is DISPLAY or WAYLAND_DISPLAY set?). Run with --headless to play without a window.";
            return false;
        }

        if (!sdl::SdlLibrary::PinGlLibrary(error)) {
            *error = "Could not load the OpenGL ES library (" + *error + ")";
            return false;
        }
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
        if (_config.resizable) flags |= SDL_WINDOW_RESIZABLE;
        // 4x MSAA when the driver has it; a plain context otherwise beats no game at all.
        for (int samples : {_config.msaaSamples, 0}) {
            // The window is created anew for each attempt, because its pixel format, samples
            // included, is settled at creation.
            SetContextAttributes(samples);
            _window = SDL_CreateWindow(_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       _config.width, _config.height, flags);
            if (_window) _context = SDL_GL_CreateContext(_window);
            if (_context) {
                if (samples != _config.msaaSamples)
                    Log::Warning("No multisampled GL ES context; drawing without anti-aliasing");
                break;
            }
            // Clearing the pointer after the destroy lets the check after the loop see the failure
            // and keeps the destructor from destroying the window twice.
            if (_window) SDL_DestroyWindow(_window);
            _window = nullptr;
            // When the configured count is already 0, the second attempt would only repeat the
            // first.
            if (samples == 0) break;
        }
        if (!_window || !_context) {
            *error = std::string("Could not open a window with an OpenGL ES 3.0 context: ") + SDL_GetError() +
                     ". Run with --headless to play without a window.";
            return false;
        }
        SDL_GL_MakeCurrent(_window, _context);
        if (_config.vsync && SDL_GL_SetSwapInterval(1) != 0)
            Log::Info(std::string("No vsync (") + SDL_GetError() + "); the frame pacer alone holds the rate");
        if (!_config.vsync) SDL_GL_SetSwapInterval(0);
        // The OS may grant another size than the one asked for, so the real sizes are read back
        // before the first event is translated.
        UpdateSizes();
        return true;
    }

    bool IsHeadless() const override { return false; }

    void PollEvents(std::vector<PlatformEvent>& out) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              e.window.event == SDL_WINDOWEVENT_RESIZED)) {
                // SDL can report one change through both event kinds; comparing with the old size
                // sends a single Resize. Updating in queue order also means that pointer events
                // later in the same batch are scaled with the new sizes.
                IntSize before = _drawable;
                UpdateSizes();
                if (!(before == _drawable)) {
                    PlatformEvent ev;
                    ev.type = PlatformEventType::Resize;
                    ev.size = _drawable;
                    out.push_back(std::move(ev));
                }
                continue;
            }
            _translator.Translate(e, out);
        }
    }

    IntSize ScreenSize() const override { return _drawable; }
    IntSize WindowSize() const override { return _windowSize; }
    bool EnsureGraphics() override { return _context != nullptr; }
    bool HasGraphics() const override { return _context != nullptr; }
    void Present() override { SDL_GL_SwapWindow(_window); }

    double RealSeconds() const override {
        // The frequency is constant while the program runs, so it is read once. The counter's zero
        // point is arbitrary: only differences between two results mean something.
        static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
    }

    void Vibrate(int milliseconds) override { _haptics.Vibrate(milliseconds); }
    bool OpenUrl(std::string_view url) override { return sdl::OpenUrl(url, true); }
    std::string PersistentDataPath() override { return sdl::PrefPath(_config); }

private:
    // Keeps the cached sizes and the translator's copy in step; a size changed without this call
    // would leave pointer positions scaled by the old ratio.
    void UpdateSizes() {
        SDL_GetWindowSize(_window, &_windowSize.width, &_windowSize.height);
        SDL_GL_GetDrawableSize(_window, &_drawable.width, &_drawable.height);
        _translator.SetSizes(_windowSize, _drawable);
    }

    PlatformConfig _config;
    bool _acquired = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    IntSize _windowSize;
    IntSize _drawable;
    sdl::EventTranslator _translator;
    sdl::Haptics _haptics;
};

}  // namespace

// `error` may be null: a local string then stands in, so Open can write to it freely. On failure
// the message is also logged, and dropping the unique_ptr releases whatever Open had taken.
std::unique_ptr<Platform> CreateWindowedPlatform(const PlatformConfig& config, std::string* error) {
    std::string local;
    if (!error) error = &local;
    auto platform = std::make_unique<SdlPlatform>(config);
    if (!platform->Open(error)) {
        Log::Error(*error);
        return nullptr;
    }
    return platform;
}

}  // namespace engine
