#pragma once
// CanvasGroup: alpha, interactivity and touch blocking for a whole branch of the interface.
// Alphas multiply down the tree. Elements of a branch whose alpha comes to 0 take no touches
// (a faded-out panel never swallows a tap meant for what lies under it); an invisible image
// with a visible group, on the other hand, still does, which is how hit areas are made.
#include "engine/core/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Behaviour {
public:
    float alpha = 1.f;
    bool interactable = true;     // false: buttons, toggles and sliders below ignore the pointer
    bool blocksRaycasts = true;   // false: the pointer passes through the branch to what lies below
    bool ignoreParentGroups = false;

    // The combined effect of every enabled group from `go` up to the root.
    struct State {
        float alpha = 1.f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static State StateAt(const GameObject& go);
    // The state below `go` given the state above it (the tree walks of drawing and touching).
    static State Apply(const GameObject& go, State above);

    void DigestState(StateDigest& d) const override;
};

}  // namespace engine
