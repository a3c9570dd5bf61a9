#pragma once
// An on-screen joystick: pressed on its area, it gives the direction from the area's centre to
// the pointer, each component in -1 ... 1 (a full deflection at the area's edge, the length
// never beyond 1), and zero once released. Put it on an element of an overlay canvas with a
// raycast target (an image) so that it receives the press.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

class Joystick : public Behaviour, public PointerDownHandler, public PointerUpHandler {
public:
    Vector2 Direction() const { return _direction; }
    float Horizontal() const { return _direction.x; }
    float Vertical() const { return _direction.y; }
    bool IsHeld() const { return _held; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnFrame() override;
    void OnDisable() override;

private:
    void Follow(Vector2 screen);
    Vector2 _direction{0.f};
    bool _held = false;
};

}  // namespace engine
