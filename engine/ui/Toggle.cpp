/*
 * Flips a flag on a click and mirrors it as an alpha of 1 or 0 on the check mark.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::ShowGraphic() {
    if (graphic) graphic->_toggleAlpha = _isOn ? 1.f : 0.f;
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    _isOn = value;
    ShowGraphic();
}

void Toggle::SetIsOn(bool value) {
    if (value == _isOn) return;
    // Runs before the event, so listeners find the new state already in place.
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(value);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Applies the initial value, which no setter has shown yet.
    ShowGraphic();
}

}  // namespace engine
