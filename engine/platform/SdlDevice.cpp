/*
 * Implements the services the SDL back ends share: counted use of SDL subsystems, rumble, links,
 * the data folder and the translation of input events. The counts are process-wide, so each
 * successful Acquire needs one Release with the same flags. Haptics is itself such a client and
 * takes its subsystem on the first vibration. EventTranslator needs SetSizes before its pointer
 * positions mean anything, and it remembers whether the mouse or a finger currently owns the
 * single pointer.
 */
#include "engine/platform/SdlDevice.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Url.h"

namespace engine::sdl {

namespace {
// Entry n counts the holders of the subsystem whose flag is 1 << n. There is no lock, so Acquire
// and Release must not run at the same time on two threads.
int g_refs[32] = {};  // per subsystem bit
bool g_initialised = false;
}  // namespace

bool SdlLibrary::Acquire(Uint32 subsystems, std::string* error) {
    if (!g_initialised) {
        // Our own pointer handling merges mouse and touch; SDL must not synthesise one from the
        // other or every tap arrives twice.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        // Starts SDL without any subsystem; the loop below adds them one by one. The flag is set
        // only on success, so a failed start is tried again on the next call.
        if (SDL_Init(0) != 0) {
            if (error) *error = std::string("SDL could not start: ") + SDL_GetError();
            return false;
        }
        g_initialised = true;
    }
    for (int bit = 0; bit < 32; ++bit) {
        Uint32 flag = 1u << bit;
        if (!(subsystems & flag)) continue;
        if (g_refs[bit] == 0 && SDL_InitSubSystem(flag) != 0) {
            if (error) *error = SDL_GetError();
            // Undo what this call already took.
            for (int undo = 0; undo < bit; ++undo) {
                // The failing bit was never counted, so the undo stops below it: if bits 5 and 9
                // are asked for and 9 fails, only 5 is given back.
                if ((subsystems & (1u << undo)) && --g_refs[undo] == 0) SDL_QuitSubSystem(1u << undo);
            }
            return false;
        }
        ++g_refs[bit];
    }
    return true;
}

void SdlLibrary::Release(Uint32 subsystems) {
    for (int bit = 0; bit < 32; ++bit) {
        Uint32 flag = 1u << bit;
        // A bit that is already at zero is skipped, so a surplus Release can't make a count
        // negative.
        if (!(subsystems & flag) || g_refs[bit] == 0 || --g_refs[bit] > 0) continue;
        // Video stays up once started: quitting it would unload the pinned GL driver.
        if (flag == SDL_INIT_VIDEO) {
            // Putting the count back to one makes the next Acquire find video running and skip its
            // start.
            ++g_refs[bit];
            continue;
        }
        SDL_QuitSubSystem(flag);
    }
}

bool SdlLibrary::PinGlLibrary(std::string* error) {
    // The load is taken once per process and never matched by an unload here. A failure leaves the
    // flag false, so a later call tries again.
    static bool pinned = false;
    if (pinned) return true;
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    pinned = true;
    return true;
}

Haptics::~Haptics() {
    // The device has to be closed before the subsystem it came from is released.
    if (_device) SDL_HapticClose(_device);
    if (_tried) SdlLibrary::Release(SDL_INIT_HAPTIC);
}

void Haptics::Vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    // The device is looked for once; if none is found, later calls go straight to the log. _tried
    // also tells the destructor that a subsystem reference is held.
    if (!_tried) {
        _tried = true;
        std::string error;
        if (SdlLibrary::Acquire(SDL_INIT_HAPTIC, &error)) {
            if (SDL_NumHaptics() > 0) {
                _device = SDL_HapticOpen(0);
                // A device that can't rumble is closed at once, so a non-null _device is always
                // ready to play.
                if (_device && SDL_HapticRumbleInit(_device) != 0) {
                    SDL_HapticClose(_device);
                    _device = nullptr;
                }
            }
        } else {
            _tried = false;  // nothing acquired, nothing to release
        }
    }
    // The strength runs from 0 to 1. A failed play falls through to the log line.
    if (_device && SDL_HapticRumblePlay(_device, 0.75f, static_cast<Uint32>(milliseconds)) == 0) return;
    Log::Info("Vibrate " + std::to_string(milliseconds) + " ms (no haptic device)");
}

bool OpenUrl(std::string_view url, bool reallyOpen) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Refused to open the link \"" + std::string(url) + "\": only http:// and https:// links are opened");
        return false;
    }
    std::string text(url);
    if (!reallyOpen) {
        Log::Info("Open URL " + text + " (headless: not opened)");
        return true;
    }
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Warning("Could not open " + text + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::string PrefPath(const PlatformConfig& config) {
    char* path = SDL_GetPrefPath(config.organisation.c_str(), config.application.c_str());
    if (!path) {
        Log::Error(std::string("No writable per-user data folder: ") + SDL_GetError() +
                   " (pass --data-dir DIR)");
        return {};
    }
    std::string result(path);
    // SDL allocated the string, so it is copied first and then freed with SDL's own function.
    SDL_free(path);
    return result;
}

std::string KeyName(const SDL_Keysym& key) {
    if (key.scancode == SDL_SCANCODE_AC_BACK || key.sym == SDLK_AC_BACK) return "Escape";
    const char* name = SDL_GetKeyName(key.sym);
    // SDL gives an empty name for a key code it can't name; the physical key's name is the
    // fallback.
    if (name && *name) return name;
    name = SDL_GetScancodeName(key.scancode);
    return name ? name : "";
}

Vector2 EventTranslator::FromWindow(float x, float y) const {
    // Window coordinates count from the top left. With a 540x960 window and a 1080x1920 drawable
    // both scales are 2, so (270, 240) becomes (540, 1920 - 480) = (540, 1440).
    float sx = _window.width > 0 ? static_cast<float>(_drawable.width) / _window.width : 1.f;
    float sy = _window.height > 0 ? static_cast<float>(_drawable.height) / _window.height : 1.f;
    return {x * sx, static_cast<float>(_drawable.height) - y * sy};
}

Vector2 EventTranslator::FromTouch(float nx, float ny) const {
    // Touch positions arrive normalised to 0-1 with y downwards, so the window size plays no part.
    return {nx * _drawable.width, (1.f - ny) * _drawable.height};
}

bool EventTranslator::Translate(const SDL_Event& e, std::vector<PlatformEvent>& out) {
    PlatformEvent ev;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
        if (_fingerDown) return true;  // a finger already is the pointer
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Drops a release whose press was ignored, such as a button pressed while a finger held
        // the pointer and let go after it lifted.
        if (down == _mouseDown) return true;
        _mouseDown = down;
        ev.type = down ? PlatformEventType::PointerDown : PlatformEventType::PointerUp;
        ev.position = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        out.push_back(std::move(ev));
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || _fingerDown) return true;
        ev.type = PlatformEventType::PointerMove;
        ev.position = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        out.push_back(std::move(ev));
        return true;
    case SDL_FINGERDOWN:
        // First finger only: later fingers are ignored until it lifts; a mouse press in progress
        // keeps the pointer.
        if (_fingerDown || _mouseDown) return true;
        _fingerDown = true;
        _finger = e.tfinger.fingerId;
        ev.type = PlatformEventType::PointerDown;
        ev.position = FromTouch(e.tfinger.x, e.tfinger.y);
        out.push_back(std::move(ev));
        return true;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Moves and lifts of a finger whose press was ignored end here, so a PointerUp from touch
        // always belongs to the finger that sent PointerDown.
        if (!_fingerDown || e.tfinger.fingerId != _finger) return true;
        ev.type = e.type == SDL_FINGERUP ? PlatformEventType::PointerUp : PlatformEventType::PointerMove;
        ev.position = FromTouch(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERUP) _fingerDown = false;
        out.push_back(std::move(ev));
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) return true;
        ev.type = e.type == SDL_KEYDOWN ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
        ev.key = KeyName(e.key.keysym);
        out.push_back(std::move(ev));
        return true;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        ev.type = PlatformEventType::Quit;
        out.push_back(std::move(ev));
        return true;
    case SDL_APP_WILLENTERBACKGROUND:
        ev.type = PlatformEventType::Pause;
        out.push_back(std::move(ev));
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        ev.type = PlatformEventType::Resume;
        out.push_back(std::move(ev));
        return true;
    default:
        return false;
    }
}

}  // namespace engine::sdl
