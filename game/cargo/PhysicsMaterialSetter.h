#pragma once
// Gives a set of colliders one physics material, when an event list its builder binds asks.
#include <optional>
#include <vector>

#include "engine/physics/components/Collider.h"
#include "game/common/Common.h"

namespace game {

class PhysicsMaterialSetter : public Behaviour {
public:
    // Set by the builder that adds it; none gives the colliders the default material.
    std::optional<PhysicsMaterial> _material;
    // Filled by Reset with every collider of its object and children.
    std::vector<Ref<Collider>> _colliders;

    // The fill, for the content builder to call once the object is built.
    void Reset() {
        _colliders.clear();
        for (Collider* c : gameObject().GetAllInChildren<Collider>(true)) _colliders.emplace_back(c);
    }

    void SetMaterial() {
        for (const Ref<Collider>& c : _colliders)
            if (c) c->SetMaterial(_material ? &*_material : nullptr);
    }
};

}  // namespace game
