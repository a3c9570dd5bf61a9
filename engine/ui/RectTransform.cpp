/*
 * Works out an element's rectangle from its parent's and writes the resulting pivot position into
 * the Transform. Rectangles are not stored: rect() climbs through the parents on each call, while
 * LayoutSubtree hands each rectangle down so that a tree walk does not repeat the climb. Setters
 * change their fields and lay out at once. _written and _laidOut let the next layout, or a read of
 * the anchored position, tell a foreign move from the class's own write.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateDigest.h"

namespace engine {

namespace {
// Looks at the direct parent only. A plain object in between gives null and so an empty parent
// rectangle, which agrees with LayoutChildren.
const RectTransform* ParentRectTransform(const Transform& t) {
    Transform* p = t.parent();
    return p ? p->gameObject().Get<RectTransform>() : nullptr;
}

// Children of a plain object in between see an empty rectangle at its origin.
void LayoutChildren(const Transform& t, const Rect& own) {
    for (Transform* c : t.children()) {
        if (auto* rt = c->gameObject().Get<RectTransform>())
            rt->LayoutSubtree(own);
        else
            LayoutChildren(*c, Rect{});
    }
}
}  // namespace

RectTransform::RectTransform(const RectDef& def)
    : _anchorMin(def.anchorMin),
      _anchorMax(def.anchorMax),
      _pivot(def.pivot),
      _anchoredPosition(def.anchoredPosition),
      _sizeDelta(def.sizeDelta) {}

Rect RectTransform::ParentRect() const {
    const RectTransform* p = ParentRectTransform(transform());
    return p ? p->rect() : Rect{};
}

Rect RectTransform::RectIn(const Rect& parent) const {
    // A parent 400 wide, anchors from 0.25 to 0.75 and a sizeDelta of 20 give a width of 220; a
    // pivot of 0.5 then puts the left edge at -110.
    const Vector2 size = Vector2{parent.width, parent.height} * (_anchorMax - _anchorMin) + _sizeDelta;
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const { return RectIn(ParentRect()); }

Vector2 RectTransform::size() const {
    const Rect r = rect();
    return {r.width, r.height};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    const Vector2 lo{parent.x, parent.y}, span{parent.width, parent.height};
    const Vector2 aMin = lo + span * _anchorMin, aMax = lo + span * _anchorMax;
    // The pivot picks the point between the two anchors: a parent from -200 to 200 with anchors 0
    // and 1 and pivot 0.25 gives -100.
    return aMin + (aMax - aMin) * _pivot;
}

void RectTransform::AdoptExternalMove() const {
    // Before the first layout _written holds no real position, so a difference from it would mean
    // nothing.
    if (!_laidOut) return;
    const Vector3& lp = transform().localPosition();
    if (lp.x != _written.x || lp.y != _written.y) {
        // If the layout wrote x = 30 and a tween moved it to 50, the anchored position grows by
        // 20. Updating _written afterwards keeps the same move from being added again.
        _anchoredPosition += Vector2{lp.x, lp.y} - _written;
        _written = {lp.x, lp.y};
    }
}

Vector2 RectTransform::anchoredPosition() const {
    AdoptExternalMove();
    return _anchoredPosition;
}

void RectTransform::ApplyPosition(const Rect& parent) {
    // Must come before `want` is computed, or the write below would wipe out a move made from
    // outside.
    AdoptExternalMove();
    const Vector2 want = AnchorReference(parent) + _anchoredPosition;
    const Vector3& lp = transform().localPosition();
    if (lp.x != want.x || lp.y != want.y) transform().SetLocalPosition({want.x, want.y, lp.z});
    _written = want;
    _laidOut = true;
}

void RectTransform::LayoutSubtree() { LayoutSubtree(ParentRect()); }

void RectTransform::LayoutSubtree(const Rect& parent) {
    ApplyPosition(parent);
    LayoutChildren(transform(), RectIn(parent));
}

void RectTransform::SetAnchorMin(Vector2 v) {
    _anchorMin = v;
    LayoutSubtree();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    _anchorMax = v;
    LayoutSubtree();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    _anchorMin = min;
    _anchorMax = max;
    LayoutSubtree();
}
void RectTransform::SetPivot(Vector2 v) {
    _pivot = v;
    LayoutSubtree();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    AdoptExternalMove();  // keeps a pending outside move from being counted twice
    _anchoredPosition = v;
    ApplyPosition(ParentRect());  // a move never changes where the children sit in it
}
void RectTransform::SetSizeDelta(Vector2 v) {
    _sizeDelta = v;
    LayoutSubtree();
}
void RectTransform::Set(const RectDef& def) {
    // Brings _written up to date before the position is replaced; otherwise the layout below would
    // add the pending move to the new definition's position.
    AdoptExternalMove();
    _anchorMin = def.anchorMin;
    _anchorMax = def.anchorMax;
    _pivot = def.pivot;
    _anchoredPosition = def.anchoredPosition;
    _sizeDelta = def.sizeDelta;
    LayoutSubtree();
}
void RectTransform::SetSize(Vector2 size) {
    const Rect p = ParentRect();
    // Solves RectIn for sizeDelta: 300 wanted in a parent 400 wide with an anchor span of 0.5
    // gives 100. With anchors apart, the size follows later changes of the parent.
    SetSizeDelta(size - Vector2{p.width, p.height} * (_anchorMax - _anchorMin));
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Rect r = rect();
    const Transform& t = transform();
    out[0] = t.TransformPoint({r.x, r.y, 0.f});
    out[1] = t.TransformPoint({r.x, r.y + r.height, 0.f});
    out[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0.f});
    out[3] = t.TransformPoint({r.x + r.width, r.y, 0.f});
}

Rect RectOf(const GameObject& go) {
    const RectTransform* rt = go.Get<RectTransform>();
    return rt ? rt->rect() : Rect{};
}

void RectTransform::DigestState(StateDigest& d) const {
    d.Vec(_anchorMin);
    d.Vec(_anchorMax);
    d.Vec(_pivot);
    // Read through the getter, so that a pending outside move is counted in.
    d.Vec(anchoredPosition());
    d.Vec(_sizeDelta);
}

}  // namespace engine
