/*
 * Carries the platform's events into the engine's input each frame, one InputEvent per known event
 * and in the order received, and presents the finished frame unless the platform is headless.
 */
#include "app/PlatformModule.h"

namespace app {

using namespace engine;

void PlatformModule::PollInput(Input& input) {
    // The buffer is a member reused between frames; emptying it keeps old events from being fed
    // twice.
    _events.clear();
    _platform.PollEvents(_events);
    IntSize size = _platform.ScreenSize();
    input.SetScreenSize(size.width, size.height);
    for (const PlatformEvent& e : _events) {
        InputEvent ie;
        ie.position = e.position;
        switch (e.type) {
            case PlatformEventType::PointerDown: ie.kind = InputEvent::Kind::PointerDown; break;
            case PlatformEventType::PointerMove: ie.kind = InputEvent::Kind::PointerMove; break;
            case PlatformEventType::PointerUp: ie.kind = InputEvent::Kind::PointerUp; break;
            case PlatformEventType::KeyDown:
                ie.kind = InputEvent::Kind::Key;
                ie.key = e.key;
                break;
            case PlatformEventType::Quit: ie.kind = InputEvent::Kind::Quit; break;
            case PlatformEventType::Resize:
                ie.kind = InputEvent::Kind::Resize;
                ie.width = e.size.width;
                ie.height = e.size.height;
                break;
            // This continue belongs to the for loop, so an event of another type skips Feed below.
            default: continue;
        }
        input.Feed(ie);
    }
}

void PlatformModule::AfterRender() {
    if (!_platform.IsHeadless()) _platform.Present();
}

}  // namespace app
