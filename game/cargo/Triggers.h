#pragma once
// Trigger volumes that publish what enters them, and the solid-contact tracker.
//  - Trigger: the base; its collider is made a trigger, and every entry is first its own
//    reaction (OnTriggerEntered), then TriggerEntered for the subscribers.
//  - GameOverTrigger: cargo whose root falls in is left behind (ShipmentHandler::OnFell).
//  - DestructiveTrigger: destroys tagged objects, at once or after shrinking them.
//  - PlayerTrigger: raises the event list its builder binds when a "Player" enters.
//  - TriggerGroup: the first entry into any of its triggers switches them all off.
//  - CollisionTracker: the start and end of every collision of its object.
#include <string>
#include <vector>

#include "engine/physics/components/PhysicsComponents.h"
#include "game/common/ExtendedMono.h"

namespace game {

class Trigger : public ExtendedMono {
public:
    Event<Collider*> TriggerEntered;
    Ref<Collider> _collider;  // the trigger's own; taken from its object when first needed

    void Enable();
    void Disable();

    void OnCreate() override { TriggerCollider(); }
    void OnTriggerEnter(Collider& other) override;

protected:
    virtual void OnTriggerEntered(Collider&) {}
    // The collider of its own object, made a trigger the first time it is asked for.
    Collider* TriggerCollider();
};

class GameOverTrigger : public Trigger {
protected:
    void OnTriggerEntered(Collider& other) override;
};

class DestructiveTrigger : public Trigger {
public:
    std::string _targetTag = "Player";
    bool _immediately = true;
    float _targetScale = 0.f;
    float _duration = 0.3f;

protected:
    void OnTriggerEntered(Collider& collider) override;

private:
    // Tells the owner of a shipment before its object goes, then destroys it.
    static void DestroyTarget(GameObject& target);
};

class PlayerTrigger : public Trigger {
public:
    EventList<> OnPlayerEntered;

protected:
    void OnTriggerEntered(Collider& other) override;
};

class TriggerGroup : public Behaviour {
public:
    std::vector<Ref<Trigger>> _triggers;

    // Fills _triggers with every trigger of its object and children; for the builder to call
    // once the object is built.
    void Reset();
    void OnFirstFrame() override;
    void OnDestroy() override { _subs.Clear(); }
    void OnTriggerEntered(Collider* other);

private:
    SubscriptionBag _subs;
};

class CollisionTracker : public Behaviour {
public:
    Event<Collider*> CollisionEntered, CollisionExited;

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;
    // Drops every subscriber.
    void OnDestroy() override;
};

}  // namespace game
