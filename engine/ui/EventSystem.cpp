/*
 * Turns the frame's pointer events into calls on interface behaviours. Process feeds them to Down,
 * Move and Up, which raycast, update `_event` and hand a copy of it to the handlers. Down fixes
 * the press and drag objects that Move and Up go on using wherever the pointer travels, and Up
 * clears them. Hit testing walks a canvas tree from its root in draw order and keeps the last hit;
 * handlers are then searched from that hit upwards. Hover is tracked apart from the press, as a
 * list of behaviours compared with the previous one.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiModule.h"

namespace engine {

namespace {

// ---- hit testing ----

struct Hit {
    Graphic* graphic = nullptr;
    float distance = 0.f;
};

// One descent through a canvas tree. The group state and the parent's rectangle are handed down as
// arguments, so no node has to climb back to the root for them.
struct RayWalk {
    Vector3 origin, direction;
    Matrix4 spaceFromWorld;
    bool world;
    // Overwritten by each later hit, even a farther one; the distance matters only between world
    // canvases.
    Hit best;

    void Node(const Transform& t, CanvasGroup::State above, const Rect& parentRect) {
        const GameObject& go = t.gameObject();
        if (!go.activeInHierarchy()) return;
        const CanvasGroup::State state = CanvasGroup::Apply(go, above);
        if (!state.blocksRaycasts || state.alpha <= 0.f) return;
        const RectTransform* rt = go.Get<RectTransform>();
        const Rect rect = rt ? rt->RectIn(parentRect) : Rect{};
        for (auto& c : go.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
            Vector2 local;
            float d = 0.f;
            // The ray is brought into the element's own space, so a rotated or scaled element is
            // still tested against its plain rectangle.
            if (!RayToElementPlane(spaceFromWorld * t.localToWorldMatrix(), origin, direction, local, d)) continue;
            if (world && d < 0.f) continue;
            if (rect.Contains(local)) best = {g, world ? d : 0.f};  // later in the walk draws on top
        }
        for (const Transform* child : t.children()) Node(*child, state, rect);
    }
};

Hit RaycastCanvas(const Canvas& canvas, Vector2 screen) {
    RayWalk walk;
    if (!canvas.PointerRay(screen, walk.origin, walk.direction, walk.spaceFromWorld)) return {};
    walk.world = canvas.renderMode == CanvasRenderMode::WorldSpace;
    const Transform& root = canvas.transform();
    // A root canvas may still have parents without a canvas, and their groups count. The canvas's
    // own groups are left to Node, which would otherwise apply them twice.
    const CanvasGroup::State above = root.parent() ? CanvasGroup::StateAt(root.parent()->gameObject()) : CanvasGroup::State{};
    const RectTransform* rt = canvas.Get<RectTransform>();
    walk.Node(root, above, rt ? rt->ParentRect() : Rect{});
    return walk.best;
}

// ---- handlers ----

template <class Handler>
bool Handles(const GameObject& go) {
    for (auto& c : go.components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && b->isActiveAndEnabled() && dynamic_cast<Handler*>(b)) return true;
    }
    return false;
}

// The nearest object from `go` upwards with an active behaviour handling it.
template <class Handler>
GameObject* FindHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (Handles<Handler>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Calls `fn` on every active behaviour of `go` handling it. The list is taken first: a handler
// may add components; those added do not hear this event.
template <class Handler, class Fn>
void Send(GameObject* go, Fn fn) {
    if (!go) return;
    std::vector<Behaviour*> targets;
    for (auto& c : go->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && dynamic_cast<Handler*>(b)) targets.push_back(b);
    // The active state is read just before each call, so a target switched off by an earlier one
    // is skipped.
    for (Behaviour* b : targets)
        if (b->isActiveAndEnabled()) fn(*b, *dynamic_cast<Handler*>(b));
}

}  // namespace

Graphic* EventSystem::RaycastGraphic(Vector2 screen) {
    const std::vector<Canvas*> canvases = Canvas::RootsInDrawOrder();
    // Overlays lie over everything: the top-most one with a hit wins.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if ((*it)->renderMode != CanvasRenderMode::ScreenOverlay) continue;
        if (Hit h = RaycastCanvas(**it, screen); h.graphic) return h.graphic;
    }
    // World canvases: higher sorting order first, then the nearer hit.
    Hit best;
    const Canvas* bestCanvas = nullptr;
    for (Canvas* c : canvases) {
        if (c->renderMode != CanvasRenderMode::WorldSpace) continue;
        const Hit h = RaycastCanvas(*c, screen);
        if (!h.graphic) continue;
        // With equal order the nearer hit wins, and an exact tie goes to the canvas drawn later:
        // hits at 5 and 3 with order 0 give the one at 3, but a hit at 9 with order 1 beats both.
        if (!bestCanvas || c->sortingOrder > bestCanvas->sortingOrder ||
            (c->sortingOrder == bestCanvas->sortingOrder && h.distance <= best.distance)) {
            best = h;
            bestCanvas = c;
        }
    }
    return best.graphic;
}

GameObject* EventSystem::Raycast(Vector2 screen) {
    Graphic* g = RaycastGraphic(screen);
    return g ? &g->gameObject() : nullptr;
}

EventSystem* EventSystem::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    UiModule* m = Engine::Current().GetModule<UiModule>();
    return m ? &m->events() : nullptr;
}

bool EventSystem::IsPointerOverUI() {
    const EventSystem* es = Current();
    return es && es->pointerOverUI();
}

void EventSystem::Process(const std::vector<InputEvent>& events, Vector2 pointerPosition, bool pointerHeld,
                          double realTime) {
    bool any = false;
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::PointerDown: Down(e.position, realTime); break;
            case InputEvent::Kind::PointerMove: Move(e.position); break;
            case InputEvent::Kind::PointerUp:
                if (_held) Up(e.position, true);
                break;
            // Other kinds skip the line that sets `any`, so a frame with only those still takes
            // the no-event path below.
            default: continue;
        }
        any = true;
    }
    if (!any) {
        // A still finger over something that moved in or out beneath it.
        if (pointerHeld && _held) {
            GameObject* hit = Raycast(pointerPosition);
            _overUI = hit != nullptr;
            _event.target = hit;
            UpdateHover(hit);
        } else {
            _overUI = false;
        }
    }
}

void EventSystem::Down(Vector2 p, double time) {
    if (_held) Up(_event.position, false);  // the platform lost an up: end that press, without a click
    GameObject* hit = Raycast(p);
    _overUI = hit != nullptr;
    UpdateHover(hit);
    GameObject* press = FindHandler<PointerDownHandler>(hit);
    // A press handler anywhere above the hit is preferred, even to a nearer click handler.
    if (!press) press = FindHandler<PointerClickHandler>(hit);
    // The gap runs from the previous press, not from the first of the series: presses on one
    // object at 10.0, 10.2 and 10.4 s count 1, 2, 3, while one at 10.9 starts again at 1.
    const bool repeat = press && _lastPress.Get() == press && _lastPressTime >= 0.0 &&
                        time - _lastPressTime < kMultiClickSeconds;
    _event.clickCount = repeat ? _event.clickCount + 1 : 1;
    _event.clickTime = time;
    _lastPressTime = time;
    _event.position = _event.pressPosition = p;
    _event.delta = {0.f, 0.f};
    _event.pressed = press;
    _event.target = hit;
    _event.dragging = false;
    _press = press;
    _drag = FindHandler<DragHandler>(hit);
    _held = true;
    const PointerEvent e = _event;
    Send<PointerDownHandler>(press, [&](Behaviour& b, PointerDownHandler&) { b.OnPointerDown(e); });
}

void EventSystem::Move(Vector2 p) {
    // The delta needs the old position, so it is taken before that is overwritten.
    _event.delta = p - _event.position;
    _event.position = p;
    GameObject* hit = Raycast(p);
    _overUI = _held && hit != nullptr;
    _event.target = hit;
    _event.pressed = _press.Get();
    UpdateHover(hit);
    if (!_held) return;
    GameObject* drag = _drag.Get();
    if (!drag) return;
    // There is no distance threshold: the first move after the press begins the drag, and the same
    // move is then delivered as OnDrag too.
    const bool begin = !_event.dragging;
    _event.dragging = true;
    const PointerEvent e = _event;
    if (begin) Send<DragHandler>(drag, [&](Behaviour&, DragHandler& h) { h.OnBeginDrag(e); });
    Send<DragHandler>(drag, [&](Behaviour&, DragHandler& h) { h.OnDrag(e); });
}

void EventSystem::Up(Vector2 p, bool mayClick) {
    _event.delta = p - _event.position;
    _event.position = p;
    GameObject* hit = Raycast(p);
    _overUI = hit != nullptr;
    GameObject* press = _press.Get();
    _event.target = hit;
    _event.pressed = press;
    // Copied while `dragging` is still set, so the up, click and end-drag handlers can tell that a
    // drag took place.
    const PointerEvent e = _event;
    // Work out the click before any handler runs: an up handler may hide what was hit.
    const bool click = mayClick && press && FindHandler<PointerClickHandler>(hit) == press;
    Send<PointerUpHandler>(press, [&](Behaviour& b, PointerUpHandler&) { b.OnPointerUp(e); });
    // A drag does not rule out the click: what counts is that the nearest click handler at the
    // release is the object that took the press.
    if (click) Send<PointerClickHandler>(press, [&](Behaviour& b, PointerClickHandler&) { b.OnPointerClick(e); });
    if (GameObject* drag = _drag.Get(); drag && _event.dragging)
        Send<DragHandler>(drag, [&](Behaviour&, DragHandler& h) { h.OnEndDrag(e); });
    // Down compares with this for its repeat test; a press on nothing stores null and so ends a
    // series.
    _lastPress = _press;
    _press = nullptr;
    _drag = nullptr;
    _held = false;
    _event.dragging = false;
    // The finger is gone: nothing is hovered any more.
    UpdateHover(nullptr);
}

void EventSystem::UpdateHover(GameObject* hit) {
    std::vector<Ref<Behaviour>> now;
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled() && dynamic_cast<PointerHoverHandler*>(b))
                now.push_back(Ref<Behaviour>(b));
    const PointerEvent e = _event;
    const std::vector<Ref<Behaviour>> before = std::move(_hovered);
    // The new list is in place before any handler runs, and exits are sent before enters.
    _hovered = now;
    // Behaviours in both lists hear nothing. One switched off while hovered drops out without an
    // exit call.
    for (const Ref<Behaviour>& b : before)
        if (b && std::find(now.begin(), now.end(), b) == now.end() && b->isActiveAndEnabled())
            dynamic_cast<PointerHoverHandler*>(b.Get())->OnPointerExit(e);
    for (const Ref<Behaviour>& b : now)
        if (b && std::find(before.begin(), before.end(), b) == before.end() && b->isActiveAndEnabled())
            dynamic_cast<PointerHoverHandler*>(b.Get())->OnPointerEnter(e);
}

}  // namespace engine
