#pragma once
// The two ends of a belt: buckles fixed on the rocket.
#include <memory>
#include <vector>

#include "engine/physics/components/PhysicsComponents.h"
#include "engine/render/Material.h"
#include "game/common/Common.h"

namespace game {

// The buckle's colliders, switched off while the cargo is dragged so they do not catch it.
class BeltConnectorPhysics : public Behaviour {
public:
    std::vector<Ref<Collider>> _colliders;  // every collider of the object and its children

    void Enable();
    void Disable();
    // Fills _colliders from the object's tree; the rocket template's builder calls it once the
    // buckle is built.
    void Reset();
};

class BeltConnector : public Behaviour {
public:
    Ref<Transform> rotator;  // the part of the buckle turned to face the other end
    Ref<BeltConnectorPhysics> _physics;
    // Told the material of the belt that ends here once the belts are laid, so the buckle can
    // show the same colour as its strap; the rocket's builder dresses the buckle through it.
    EventList<const std::shared_ptr<Material>&> onBeltMaterial;
    BeltConnectorPhysics* Physics() const { return _physics.Get(); }
};

}  // namespace game
