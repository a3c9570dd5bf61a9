#pragma once
// What the interface's event system tells the elements it sends pointer events to, and the
// small interfaces a behaviour takes on to receive them.
//
// The hooks themselves (OnPointerDown/Up/Click) live on Behaviour. A behaviour says which of
// them it handles by also deriving from the matching handler interface below; the event system
// sends each event to the nearest object, from the element hit upwards, that has an active
// behaviour handling it, and to every such behaviour on that object. Deriving from the
// interface is what lets a text label inside a button pass its touches on to the button.
//
//   class TouchPanel : public Behaviour, public PointerDownHandler, public PointerUpHandler {
//       void OnPointerDown(const PointerEvent&) override { isDown = true; }
//       void OnPointerUp(const PointerEvent&) override { isDown = false; }
//   };
#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct PointerEvent {
    Vector2 position{0.f};       // screen pixels, origin bottom left
    Vector2 pressPosition{0.f};  // where the pointer went down
    Vector2 delta{0.f};          // movement since the pointer's previous event
    // 1 for a single press, 2 for the second of two quick presses on the same target, ...
    // (presses less than 0.3 s of real time apart).
    int clickCount = 0;
    double clickTime = 0.0;          // real time of the press
    GameObject* pressed = nullptr;   // the object that took the pointer down (none: it landed on no handler)
    GameObject* target = nullptr;    // the top-most element under the pointer now (none: not over the interface)
    bool dragging = false;           // the pointer moved while held since it went down
};

// Markers: derive from one to receive the Behaviour hook of that name.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
};

// Hover: told when the pointer comes over the object (or one of its children) and leaves it.
class PointerHoverHandler {
public:
    virtual ~PointerHoverHandler() = default;
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
};

// Dragging: moves of the held pointer go to the nearest drag handler above the element the
// pointer went down on, whether or not the pointer is still over it.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

}  // namespace engine
