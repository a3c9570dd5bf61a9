#pragma once
// Platform: the window (or its absence), the GL context, events and device services.
// Two back ends: a windowed SDL one and a headless one. Nothing above this layer sees SDL.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct IntSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const IntSize&, const IntSize&) = default;
};

enum class PlatformEventType {
    PointerDown,  // mouse button 0 or the first finger went down
    PointerMove,  // it moved (mouse moves are reported while the button is up too)
    PointerUp,    // it was lifted
    KeyDown,      // a key went down (auto-repeats are dropped)
    KeyUp,
    Quit,         // the window was closed or the OS asked us to stop
    Resize,       // the drawable size changed
    Pause,        // the app goes to the background (phones): stop music, save
    Resume,       // back in the foreground
};

// One polled event, a plain value. Positions are drawable pixels, origin at the bottom left.
struct PlatformEvent {
    PlatformEventType type = PlatformEventType::PointerMove;
    Vector2 position{0.f, 0.f};  // pointer events
    std::string key;             // key events: "Escape" (also the phone's back button), "Space", "A"...
    IntSize size;                // resize events: the new drawable size
};

struct PlatformConfig {
    std::string title = "Liftload";
    // Window size in screen coordinates (windowed) or the pixel size of the virtual screen
    // (headless, where it is what captures and scripted input are scaled against).
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    int msaaSamples = 4;
    // SDL_GetPrefPath's organisation and application names.
    std::string organisation = "Liftload";
    std::string application = "Liftload";
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual bool IsHeadless() const = 0;

    // Appends every event that arrived since the last call to `out` (which it does not clear).
    virtual void PollEvents(std::vector<PlatformEvent>& out) = 0;

    // The screen in pixels: the drawable size, which differs from the window size on high-DPI
    // displays. Pointer positions are in this space.
    virtual IntSize ScreenSize() const = 0;
    // The window size in screen coordinates (equal to ScreenSize headless and on most desktops).
    virtual IntSize WindowSize() const = 0;

    // Makes sure a GL ES 3 context exists and is current. Windowed it always does; headless it
    // is created on the first call (for a capture) and kept. False with a logged error if no
    // context can be made.
    virtual bool EnsureGraphics() = 0;
    virtual bool HasGraphics() const = 0;
    // Shows the frame drawn into the default framebuffer (windowed); nothing headless.
    virtual void Present() = 0;

    // Seconds on a monotonic clock (real time, also headless).
    virtual double RealSeconds() const = 0;

    // Device services.
    virtual void Vibrate(int milliseconds) = 0;
    // Opens an http:// or https:// link in the browser; anything else is refused with a warning.
    // Headless it only logs what it would open. Returns whether the link was accepted.
    virtual bool OpenUrl(std::string_view url) = 0;
    // The per-user writable folder (SDL_GetPrefPath), ending in a separator; empty with a
    // logged error when the OS gives none.
    virtual std::string PersistentDataPath() = 0;
};

// Opens the window with a GL ES 3.0 context. On failure returns null and says why in `error`
// (no display: the message suggests --headless).
std::unique_ptr<Platform> CreateWindowedPlatform(const PlatformConfig& config, std::string* error);

// No window, no audio device; a GL context only when EnsureGraphics() is called.
std::unique_ptr<Platform> CreateHeadlessPlatform(const PlatformConfig& config);

}  // namespace engine
