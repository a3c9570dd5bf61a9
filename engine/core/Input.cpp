/*
 * Turns the events fed during a frame into pointer, key and screen state that the game polls.
 * BeginFrame must come before the frame's Feed calls, since it wipes the one-frame flags, the keys
 * and the event list. The static shortcuts read the current Engine's Input, so they rely on there
 * being one.
 */
#include "engine/core/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

Input::Input() = default;

void Input::BeginFrame() {
    // _held and _position carry over, so a press lasting several frames keeps reading as down.
    _down = _up = false;
    _keys.clear();
    _events.clear();
}

void Input::Feed(const InputEvent& e) {
    _events.push_back(e);
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            _down = true;
            _held = true;
            _position = e.position;
            break;
        case InputEvent::Kind::PointerMove: _position = e.position; break;
        case InputEvent::Kind::PointerUp:
            _up = true;
            _held = false;
            _position = e.position;
            break;
        case InputEvent::Kind::Key: _keys.push_back(e.key); break;
        case InputEvent::Kind::Resize: SetScreenSize(e.width, e.height); break;
        case InputEvent::Kind::Quit:
            if (Engine::HasCurrent()) Engine::Current().RequestQuit();
            break;
    }
}

void Input::SetScreenSize(int w, int h) {
    // A zero or negative size is ignored and the last good one stays.
    if (w > 0 && h > 0) {
        _width = w;
        _height = h;
    }
}

bool Input::keyWentDown(std::string_view name) const {
    return std::find(_keys.begin(), _keys.end(), name) != _keys.end();
}

static Input& I() { return Engine::Current().input(); }
bool Input::GetMouseButtonDown(int b) { return b == 0 && I()._down; }
bool Input::GetMouseButton(int b) { return b == 0 && I()._held; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && I()._up; }
Vector2 Input::mousePosition() { return I()._position; }
// The release frame still counts as a touch: when down and up arrive in one frame, _held is false
// but _up is true, giving 1.
int Input::touchCount() { return I()._held || I()._up ? 1 : 0; }
bool Input::GetKeyDown(std::string_view name) { return I().keyWentDown(name); }

int Screen::width() { return I().screenWidth(); }
int Screen::height() { return I().screenHeight(); }

}  // namespace engine
