#pragma once
// EventSystem: sends this frame's pointer events to the interface, as a finger on a phone
// works it:
//  - down: the top-most raycast target under the pointer is hit (overlays over world
//    canvases, higher sortingOrder first, the later-drawn element of a canvas first; branches
//    whose canvas group does not block raycasts or has faded to alpha 0, and inactive
//    objects, are passed through). OnPointerDown goes to the nearest object from the hit
//    upwards that handles it (else the press goes to the nearest click handler); the press
//    counts as a repeat of the last one on the same object within 0.3 s of real time.
//  - move: hover enter and exit; drags go to the drag handler found at the press.
//  - up: OnPointerUp to the object that took the press; OnPointerClick to it too when the
//    pointer comes up over it (over it or a child of it).
// The module runs it in the interface events phase, before OnFirstFrame and OnFrame, so
// IsPointerOverUI is current for the world's touch handlers.
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

class Behaviour;
class Graphic;
class GameObject;

class EventSystem {
public:
    // Sends `events` (the frame's input events; only pointer events are used).
    void Process(const std::vector<InputEvent>& events, Vector2 pointerPosition, bool pointerHeld, double realTime);

    // Whether the pointer is over an interface element that takes touches: at this frame's
    // last pointer event (checked before any handler ran), else where it is held; false
    // while nothing touches the screen.
    bool pointerOverUI() const { return _overUI; }
    const PointerEvent& lastEvent() const { return _event; }
    GameObject* pressed() const { return _press.Get(); }

    // The top-most raycast target's graphic under a screen point, or null.
    static Graphic* RaycastGraphic(Vector2 screen);
    static GameObject* Raycast(Vector2 screen);

    // The running engine's event system (its interface module's), or null.
    static EventSystem* Current();
    // The usual question of the world's touch handlers: is the pointer on the interface?
    static bool IsPointerOverUI();

    static constexpr double kMultiClickSeconds = 0.3;

private:
    void Down(Vector2 p, double time);
    void Move(Vector2 p);
    void Up(Vector2 p, bool mayClick);
    void UpdateHover(GameObject* hit);

    PointerEvent _event;
    Ref<GameObject> _press, _lastPress, _drag;
    std::vector<Ref<Behaviour>> _hovered;
    double _lastPressTime = -1.0;
    bool _held = false;
    bool _overUI = false;
};

}  // namespace engine
