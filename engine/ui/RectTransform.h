#pragma once
// RectTransform: the rectangle of an interface element, laid out inside its parent's rectangle.
// It sits beside the object's Transform: position comes from the anchors, rotation and scale
// are the Transform's own.
//
// Anchors are fractions of the parent's rectangle: anchorMin (0, 0) and anchorMax (1, 1)
// stretch with the parent, equal anchors pin the element to one point of it. The element's
// size is the anchors' span plus sizeDelta; its pivot (fractions of its own rectangle) sits at
// anchoredPosition from the anchors' reference point. Sibling order is draw order.
//
// The layout is written into the Transform's local position, so world positions, point
// conversions and tweens of an element behave as for any object. Once laid out, a write to
// the local position from elsewhere (a tween, the animator, SetParent keeping the world
// position) moves the anchored position by as much, so it survives the next layout.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Font.h"  // Rect

namespace engine {

// Plain definition for creating an element in one go (see UiBuilder.h).
struct RectDef {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.f, 0.f};
    Vector2 sizeDelta{100.f, 100.f};

    // Common shapes: a fixed size at a point of the parent, and filling the parent.
    static RectDef At(Vector2 anchor, Vector2 position, Vector2 size) {
        RectDef d;
        d.anchorMin = d.anchorMax = anchor;
        d.anchoredPosition = position;
        d.sizeDelta = size;
        return d;
    }
    static RectDef Centered(Vector2 size, Vector2 position = {0.f, 0.f}) { return At({0.5f, 0.5f}, position, size); }
    // Fills the parent, inset by `inset` on every side.
    static RectDef Stretch(float inset = 0.f) {
        RectDef d;
        d.anchorMin = {0.f, 0.f};
        d.anchorMax = {1.f, 1.f};
        d.sizeDelta = {-2.f * inset, -2.f * inset};
        return d;
    }
};

class RectTransform final : public Component {
public:
    RectTransform() = default;
    explicit RectTransform(const RectDef& def);
    RectTransform(const RectTransform&) = default;

    Vector2 anchorMin() const { return _anchorMin; }
    Vector2 anchorMax() const { return _anchorMax; }
    Vector2 pivot() const { return _pivot; }
    Vector2 anchoredPosition() const;
    Vector2 sizeDelta() const { return _sizeDelta; }

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void Set(const RectDef& def);
    // Sets sizeDelta so that the element is `size` big with its current anchors.
    void SetSize(Vector2 size);

    // The element's rectangle in its own space (origin at the pivot), from the parent's
    // current rectangle.
    Rect rect() const;
    Vector2 size() const;
    // Corners in world space: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector3 out[4]) const;
    // The parent's rectangle in the parent's space (zero size at the origin without one).
    Rect ParentRect() const;
    // The element's rectangle inside a given parent rectangle (tree walks pass it down).
    Rect RectIn(const Rect& parentRect) const;

    // Writes the layout of this element (from its parent's rectangle), and of every element
    // below it, into their transforms. The interface does this before each pointer pass and
    // before drawing; setters lay out what they change at once.
    void LayoutSubtree();
    void LayoutSubtree(const Rect& parentRect);

    // Its anchors, pivot, position and size (the transform holds only where the layout put it).
    void DigestState(StateDigest& d) const override;

private:
    Vector2 AnchorReference(const Rect& parentRect) const;
    // Takes in a move of the local position made from outside since the last layout.
    void AdoptExternalMove() const;
    void ApplyPosition(const Rect& parentRect);

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    mutable Vector2 _anchoredPosition{0.f, 0.f};
    Vector2 _sizeDelta{100.f, 100.f};
    // The local position last written, to tell our writes from others'.
    mutable Vector2 _written{0.f, 0.f};
    mutable bool _laidOut = false;
};

// The rectangle of an object's RectTransform, or an empty one at its origin.
Rect RectOf(const GameObject& go);

}  // namespace engine
