#pragma once
// Toggle: a switch flipped by a click; its check mark graphic shows only while it is on.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable, public PointerClickHandler {
public:
    Ref<Graphic> graphic;  // the check mark
    EventList<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void OnPointerClick(const PointerEvent& e) override;
    void OnEnable() override;

private:
    void ShowGraphic();
    bool _isOn = true;
};

}  // namespace engine
