#pragma once
// Pieces both SDL back ends share: device services and the translation of SDL events into
// PlatformEvents. Internal to engine/platform.
#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine::sdl {

// SDL_Init(0) once per process and the subsystems we use counted, so the two back ends and
// tests that make several platforms in a row share SDL safely.
class SdlLibrary {
public:
    static bool Acquire(Uint32 subsystems, std::string* error);
    static void Release(Uint32 subsystems);
    // Loads the GL/EGL library for the rest of the process (after video is up). SDL unloads
    // it with the last GL window otherwise, and drivers are not made to be unloaded and
    // loaded again in one process (Mesa loses what it allocated; leak checkers report it).
    static bool PinGlLibrary(std::string* error);
};

// Rumbles the first haptic device if there is one; otherwise logs the request.
class Haptics {
public:
    ~Haptics();
    void Vibrate(int milliseconds);

private:
    bool _tried = false;
    SDL_Haptic* _device = nullptr;
};

// Filters the link, then hands it to SDL_OpenURL (or only logs it when `reallyOpen` is false).
bool OpenUrl(std::string_view url, bool reallyOpen);

std::string PrefPath(const PlatformConfig& config);

// Turns SDL input events into PlatformEvents: the mouse (button 0) and the first finger act as
// one pointer, positions in drawable pixels with the origin at the bottom left.
class EventTranslator {
public:
    void SetSizes(IntSize window, IntSize drawable) {
        _window = window;
        _drawable = drawable;
    }
    // Returns true if the event was one of ours (and appended what it meant to `out`).
    bool Translate(const SDL_Event& event, std::vector<PlatformEvent>& out);

private:
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromTouch(float nx, float ny) const;

    IntSize _window{1, 1};
    IntSize _drawable{1, 1};
    bool _fingerDown = false;
    SDL_FingerID _finger = 0;
    bool _mouseDown = false;
};

// The engine's name for a key: SDL's name, with the phone's back button reported as "Escape".
std::string KeyName(const SDL_Keysym& key);

}  // namespace engine::sdl
