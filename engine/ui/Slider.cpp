/*
 * Maps a value to the anchors of the fill and the handle, and a pointer position back to a value.
 * Changes of the value go through Set, which limits and rounds it and stops if nothing changed, so
 * listeners hear of real changes only. A press stores a grab offset that SetFromPointer subtracts
 * during the drag that follows. The direction is reduced to an axis index and a reversed flag, so
 * one calculation serves all four directions.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

int Slider::Axis() const {
    return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom ? 1 : 0;
}
bool Slider::Reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Slider::SetRange(float min, float max) {
    _min = min;
    _max = max;
    Set(_value, true);
    // Needed even when Set changed nothing: a value of 5 sits at 0.5 in 0 to 10 but at 0.25 in 0
    // to 20.
    UpdateVisuals();
}

// An empty range gives 0 instead of a division by zero. A range that runs downwards works too:
// from 10 to 0, the value 7.5 gives 0.25.
float Slider::normalizedValue() const { return _max == _min ? 0.f : Mathf::Clamp01((_value - _min) / (_max - _min)); }

void Slider::SetNormalizedValue(float n) { SetValue(Mathf::LerpUnclamped(_min, _max, Mathf::Clamp01(n))); }

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // The range may run downwards, but the clamp needs its bounds in ascending order.
    const float lo = std::fmin(_min, _max), hi = std::fmax(_min, _max);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == _value) return;
    // Stored before listeners run, so they read the new value, and one that sets the same value
    // again ends at the check above.
    _value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
    const int axis = Axis();
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        // At n = 0.3 the fill spans 0 to 0.3 along the axis, or 0.7 to 1 when reversed; across the
        // axis it stays 0 to 1.
        Vector2 min{0.f, 0.f}, max{1.f, 1.f};
        if (Reversed())
            min[axis] = 1.f - n;
        else
            max[axis] = n;
        // SetAnchors lays out everything below the fill, so unchanged anchors are skipped.
        if (fill->anchorMin() != min || fill->anchorMax() != max) fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 min{0.f, 0.f}, max{1.f, 1.f};
        // Equal anchors pin the handle to one point along the axis, leaving its length there to
        // sizeDelta.
        min[axis] = max[axis] = Reversed() ? 1.f - n : n;
        if (handle->anchorMin() != min || handle->anchorMax() != max) handle->SetAnchors(min, max);
    }
}

namespace {
// The rectangle the value is read against: the handle's slide area, else the fill area.
const Transform* SlideArea(const Slider& s) {
    // The parent serves as reference because the handle itself moves with the value.
    if (s.handleRect && s.handleRect->transform().parent()) return s.handleRect->transform().parent();
    if (s.fillRect && s.fillRect->transform().parent()) return s.fillRect->transform().parent();
    return &s.transform();
}
}  // namespace

void Slider::SetFromPointer(Vector2 screen) {
    const Canvas* canvas = Canvas::Of(gameObject());
    const Transform* area = SlideArea(*this);
    Vector2 local;
    if (!canvas || !canvas->ScreenToLocal(*area, screen, local)) return;
    const int axis = Axis();
    const Rect r = RectOf(area->gameObject());
    const float size = axis ? r.height : r.width;
    if (size <= 0.f) return;
    // In an area starting at -100 and 200 long, a pointer at 60 with a grab offset of 10 gives (60
    // - 10 + 100) / 200 = 0.75, or 0.25 once reversed.
    float n = Mathf::Clamp01((local[axis] - _grabOffset - (axis ? r.y : r.x)) / size);
    if (Reversed()) n = 1.f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // Clears the offset of an earlier grab; a press beside the handle brings the value straight to
    // the pointer.
    _grabOffset = 0.f;
    const Canvas* canvas = Canvas::Of(gameObject());
    if (RectTransform* handle = handleRect.Get(); canvas && handle) {
        Vector2 onHandle;
        if (canvas->ScreenToLocal(handle->transform(), e.position, onHandle) && handle->rect().Contains(onHandle)) {
            // Grabbing the handle does not make it jump to the finger; it keeps its offset.
            const Transform* area = SlideArea(*this);
            const Vector2 c = handle->rect().Center();
            // The handle's centre is converted to the area's space so that it can be subtracted
            // from the pointer's position there.
            const Vector3 centre = area->InverseTransformPoint(handle->transform().TransformPoint({c.x, c.y, 0.f}));
            Vector2 local;
            if (canvas->ScreenToLocal(*area, e.position, local)) _grabOffset = local[Axis()] - centre[Axis()];
        }
    }
    SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    // Without _held, a drag would go on setting the value after OnDisable had cleared the press.
    if (!isActiveAndEnabled() || !IsInteractable() || !_held) return;
    SetFromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace engine
