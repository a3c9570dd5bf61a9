/*
 * Turns physics entries and contacts into game reactions. Every entry comes through
 * Trigger::OnTriggerEnter, and the cargo kinds report to ShipmentHandler::Instance when there is
 * one. A TriggerGroup subscribes on its first frame, so its list must be filled by then.
 */
#include "game/cargo/Triggers.h"

#include "game/cargo/Shipment.h"

namespace game {

// ---- Trigger ----

Collider* Trigger::TriggerCollider() {
    // Looked up on demand, so Enable and Disable also work before OnCreate has run; a failed
    // lookup is tried and logged again at the next call.
    if (!_collider) {
        _collider = Get<Collider>();
        if (!_collider) {
            Log::Error("Trigger on '" + gameObject().name + "' has no collider of its own, so it detects nothing");
            return nullptr;
        }
        _collider->SetIsTrigger(true);
    }
    return _collider.Get();
}

void Trigger::Enable() {
    if (Collider* c = TriggerCollider()) c->SetEnabled(true);
}

void Trigger::Disable() {
    if (Collider* c = TriggerCollider()) c->SetEnabled(false);
}

void Trigger::OnTriggerEnter(Collider& other) {
    // The trigger's own reaction comes first, so subscribers see its results, such as a shipment
    // already off the list.
    OnTriggerEntered(other);
    TriggerEntered.Raise(&other);
}

// ---- the kinds ----

void GameOverTrigger::OnTriggerEntered(Collider& other) {
    // Only a shipment's root collider counts; bones and belt points pass.
    auto* shipment = other.gameObject().Get<ShipmentBase>();
    if (!shipment) return;
    if (ShipmentHandler::Instance) ShipmentHandler::Instance->OnFell(shipment);
}

void DestructiveTrigger::OnTriggerEntered(Collider& collider) {
    GameObject& target = collider.gameObject();
    if (!target.CompareTag(_targetTag) || target.IsDestroying()) return;
    if (_immediately) {
        DestroyTarget(target);
        return;
    }
    // Something else may destroy the target while it shrinks; the Ref then reads null and the
    // callback does nothing.
    Ref<GameObject> ref(&target);
    Tween::Scale(target.transform(), Vector3(_targetScale), _duration).OnComplete([ref] {
        if (ref) DestroyTarget(*ref);
    });
}

void DestructiveTrigger::DestroyTarget(GameObject& target) {
    // Checked again because a second entry during the shrink starts a second tween, and both end
    // here.
    if (target.IsDestroying()) return;
    // OnLost must come before Destroy: once the object is gone its list entry reads null, Remove
    // would not find it, and the level would not be lost.
    if (auto* shipment = target.Get<ShipmentBase>(); shipment && ShipmentHandler::Instance)
        ShipmentHandler::Instance->OnLost(shipment);
    Destroy(&target);
}

void PlayerTrigger::OnTriggerEntered(Collider& other) {
    if (other.gameObject().CompareTag("Player")) OnPlayerEntered.Invoke();
}

// ---- TriggerGroup ----

void TriggerGroup::Reset() {
    // Emptied first, so a repeated call does not list a trigger twice.
    _triggers.clear();
    for (Trigger* t : gameObject().GetAllInChildren<Trigger>(true)) _triggers.emplace_back(t);
}

void TriggerGroup::OnFirstFrame() {
    // Triggers added to the list after this are switched off with the group but cannot set it off.
    for (const Ref<Trigger>& t : _triggers)
        if (t) _subs.Add(t->TriggerEntered.Subscribe([this](Collider* other) { OnTriggerEntered(other); }));
}

void TriggerGroup::OnTriggerEntered(Collider*) {
    for (const Ref<Trigger>& t : _triggers)
        if (t) t->Disable();
}

// ---- CollisionTracker ----

void CollisionTracker::OnCollisionEnter(const Collision& collision) { CollisionEntered.Raise(collision.collider); }

void CollisionTracker::OnCollisionExit(const Collision& collision) { CollisionExited.Raise(collision.collider); }

void CollisionTracker::OnDestroy() {
    CollisionEntered.Clear();
    CollisionExited.Clear();
}

}  // namespace game
