/*
 * Derives a pressed state from two pointer flags, the active state and interactability, and turns
 * it into a tint and a sink offset on the target graphic. The pointer handlers only set flags, so
 * a press shows at the next RefreshVisual.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateDigest.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

Graphic* Selectable::Target() {
    if (!targetGraphic && !_searchedTarget) {
        // Set even if nothing is found, so the lookup happens once; a graphic added later must be
        // assigned to targetGraphic.
        _searchedTarget = true;
        targetGraphic = Get<Graphic>();
    }
    return targetGraphic.Get();
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::StateAt(gameObject()).interactable; }

bool Selectable::IsPressed() const { return _held && _inside && isActiveAndEnabled() && IsInteractable(); }

float Selectable::SinkDepth() const {
    if (!IsPressed()) return 0.f;
    const auto* image = dynamic_cast<const Image*>(targetGraphic.Get());
    if (!image || !image->sprite || image->sprite->texture || image->type != ImageType::Simple) return 0.f;
    // A lower edge of 10 with a pressDepth of 0.8 sinks by 8.
    return image->sprite->style.lowerEdge * Mathf::Clamp01(pressDepth);
}

void Selectable::RefreshVisual() {
    Graphic* g = Target();
    if (!g) return;
    if (!isActiveAndEnabled()) {
        g->_stateTint = Color::White();
        g->_sink = 0.f;
        return;
    }
    g->_stateTint = !IsInteractable() ? colors.disabled : (IsPressed() ? colors.pressed : colors.normal);
    g->_sink = SinkDepth();
}

void Selectable::DigestState(StateDigest& d) const {
    d.Flag(IsInteractable());
    d.Flag(IsPressed());
    d.Float(pressDepth);
}

void Selectable::OnPointerDown(const PointerEvent&) {
    _held = true;
    _inside = true;
}
void Selectable::OnPointerUp(const PointerEvent&) { _held = false; }
void Selectable::OnPointerEnter(const PointerEvent&) { _inside = true; }
// _held stays set, so sliding back over the control presses it again.
void Selectable::OnPointerExit(const PointerEvent&) { _inside = false; }

void Selectable::OnEnable() { RefreshVisual(); }

void Selectable::OnDisable() {
    _held = _inside = false;
    RefreshVisual();
}

}  // namespace engine
