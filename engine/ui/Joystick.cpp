/*
 * Turns a held pointer into a deflection vector: a press starts the hold, each frame then re-reads
 * the mouse position through Follow, and release or disabling zeroes the result.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Joystick::OnPointerDown(const PointerEvent& e) {
    _held = true;
    Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEvent&) {
    _held = false;
    _direction = Vector2(0.f);
}

void Joystick::OnDisable() {
    _held = false;
    _direction = Vector2(0.f);
}

void Joystick::OnFrame() {
    if (_held) Follow(Input::mousePosition());
}

void Joystick::Follow(Vector2 screen) {
    const RectTransform* rect = Get<RectTransform>();
    if (!rect) return;
    // An overlay canvas's world space is the screen's pixels.
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    const Vector2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    const Vector2 half{(corners[2].x - corners[0].x) * 0.5f, (corners[2].y - corners[0].y) * 0.5f};
    // A rectangle without area would divide by zero below; the previous direction is kept.
    if (half.x <= 0.f || half.y <= 0.f) return;
    Vector2 d{(screen.x - centre.x) / half.x, (screen.y - centre.y) / half.y};
    const float length = glm::length(d);
    // With half sizes 100 and 50, a pointer 100 right of and 50 above the centre gives (1, 1),
    // shortened to about (0.71, 0.71).
    if (length > 1.f) d /= length;
    _direction = d;
}

}  // namespace engine
