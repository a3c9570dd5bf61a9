/*
 * Folds the enabled groups on an object and its ancestors into one State.
 */
#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/StateDigest.h"

namespace engine {

CanvasGroup::State CanvasGroup::Apply(const GameObject& go, State above) {
    for (auto& c : go.components()) {
        auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        if (!g || !g->enabled()) continue;
        // Also drops groups earlier on this same object. With 0.5 above and an alpha of 0.4, the
        // result is 0.4 instead of 0.2.
        if (g->ignoreParentGroups) above = State{};
        above.alpha *= g->alpha;
        above.interactable = above.interactable && g->interactable;
        above.blocksRaycasts = above.blocksRaycasts && g->blocksRaycasts;
    }
    return above;
}

CanvasGroup::State CanvasGroup::StateAt(const GameObject& go) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
    State s;
    // Root first, so that a group ignoring its parents discards only what lies above it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = Apply(**it, s);
    return s;
}

void CanvasGroup::DigestState(StateDigest& d) const {
    d.Float(alpha);
    d.Flag(interactable);
    d.Flag(blocksRaycasts);
    d.Flag(ignoreParentGroups);
}

}  // namespace engine
