/*
 * Describes a Light to the renderer from its transform and fields, and picks the light in use from
 * the per-engine list that enabling and disabling keep current.
 */
#include "engine/scene/RenderSettings.h"

#include "engine/core/Transform.h"

namespace engine {

DirectionalLight Light::Describe() const {
    DirectionalLight l;
    l.direction = transform().forward();
    l.color = color;
    l.intensity = intensity;
    l.shadows = shadows;
    l.shadowStrength = shadowStrength;
    return l;
}

void Light::OnEnable() { detail::ListAdd(detail::Lists().lights, this, _slot); }

// The lambda lets ListRemove correct the slot of the light swapped into the gap: removing A from
// A, B, C puts C at slot 0.
void Light::OnDisable() {
    detail::ListRemove(detail::Lists().lights, this, _slot, [](Light* l) -> detail::ListSlot& { return l->_slot; });
}

RenderSettings& RenderSettings::Current() {
    static PerEngine<RenderSettings> settings;
    return settings.Get();
}

Light* RenderSettings::ActiveLight() const {
    if (Light* s = sun.Get(); s && s->isActiveAndEnabled()) return s;
    // The lights list is in no particular order after removals; the oldest light wins, by id.
    Light* best = nullptr;
    for (Light* l : detail::Lists().lights)
        if (!best || l->GetInstanceID() < best->GetInstanceID()) best = l;
    return best;
}

}  // namespace engine
