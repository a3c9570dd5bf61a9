#pragma once
// Selectable: the base of the controls (buttons, toggles, sliders). It tracks the pointer
// that pressed it and shows its state on its target graphic: tinted while pressed or when it
// cannot be used, and, for a face with a darker lower edge, the face sinks over the edge
// while it is held down with the pointer over it, taking the control's children with it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

struct ColorBlock {
    Color normal = Color::White();
    Color pressed = Color(0.9f, 0.9f, 0.9f, 1.f);
    Color disabled = Color(0.72f, 0.72f, 0.72f, 0.65f);
};

class Selectable : public Behaviour, public PointerDownHandler, public PointerUpHandler, public PointerHoverHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the graphic on the same object, found when first needed
    ColorBlock colors;
    // How much of the target's lower edge the face sinks by while pressed (0-1).
    float pressDepth = 0.8f;

    // Its own flag and every canvas group above it allow it.
    bool IsInteractable() const;
    // Held down with the pointer over it (and usable).
    bool IsPressed() const;
    // How far the face (and the children) sit lower right now, in the control's units.
    float SinkDepth() const;

    // Shows the current state on the target graphic. The interface's draw pass calls it each
    // frame, so a state changed by a canvas group far above shows too.
    void RefreshVisual();
    // Whether it can be used and is held down: what its graphic's tint and sink show.
    void DigestState(StateDigest& d) const override;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Graphic* Target();
    bool _held = false;
    bool _inside = false;
    bool _searchedTarget = false;
};

}  // namespace engine
