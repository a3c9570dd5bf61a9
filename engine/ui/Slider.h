#pragma once
// Slider: a value between min and max, shown by a fill rectangle that grows from one end and
// a handle that rides along; pressing or dragging sets it from the pointer. The fill and the
// handle are laid out through their anchors, inside their parents (the fill area and the
// handle's slide area).
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public DragHandler {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    bool wholeNumbers = false;
    EventList<float> onValueChanged;

    float minValue() const { return _min; }
    float maxValue() const { return _max; }
    void SetRange(float min, float max);
    float value() const { return _value; }
    // Clamped to the range (and rounded with wholeNumbers); raises onValueChanged on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vector2 screen);
    int Axis() const;
    bool Reversed() const;
    float _min = 0.f, _max = 1.f, _value = 0.f;
    float _grabOffset = 0.f;  // pressing on the handle keeps it where it was grabbed
};

}  // namespace engine
