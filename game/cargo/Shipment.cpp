/*
 * Carries the level's orders to the cargo and the loss of cargo back to the level. ShipmentHandler
 * walks its list, each Shipment hands the call to its RagdollHandler, and one without a ragdoll
 * lets the ragdoll calls pass. In the other direction a fallen or destroyed shipment leaves the
 * list, and the level fails once the list is empty. The handler also listens for victory, which
 * freezes the cargo, and defeat, which leaves it behind on the ground.
 */
#include "game/cargo/Shipment.h"

#include <algorithm>

#include "game/common/LevelState.h"

namespace game {

// Null until a handler's OnCreate and again after its OnDestroy, so callers test it first.
ShipmentHandler* ShipmentHandler::Instance = nullptr;

Vector3 ShakeParameters::Force() const {
    if (!_randomDirection) return _force;
    // A draw of 0 becomes -1 and a draw of 1 becomes 1. With the default force each axis is 45 or
    // -45, so the direction varies while the strength stays the same.
    auto sign = [] { return static_cast<float>(Random::Range(0, 2) * 2 - 1); };
    // Drawn x, y, z in this order, so a seed gives the same shake.
    float x = sign();
    float y = sign();
    float z = sign();
    return {_force.x * x, _force.y * y, _force.z * z};
}

// ---- logic pieces ----

void ShipmentLogicHandler::Init() {
    // Walks a copy, so an Init that edits logicElement cannot break the loop; a piece added
    // meanwhile is not initialised by this call.
    auto elements = logicElement;
    for (const Ref<ShipmentLogic>& e : elements)
        if (e) e->Init();
}

// ---- shipments ----

void ShipmentBase::OnLevelFailure(Transform* parent) {
    EnableRagdoll();
    transform().SetParent(parent, true);
}

void Shipment::Initialize() {
    // A copy for the same reason as in ShipmentLogicHandler::Init.
    auto elements = logicElements;
    for (const Ref<ShipmentLogic>& e : elements)
        if (e) e->Init();
}

void Shipment::EnableDrag() {
    if (ragdollHandler) ragdollHandler->StarDrag();
}

void Shipment::DisableDrag() {
    if (ragdollHandler) ragdollHandler->StopDrag();
}

void Shipment::ActivateRigid(const std::vector<BoneType>& activeComponents, MoveTypePelv pelvType) {
    if (!ragdollHandler) return;
    // Any value other than Rotate ends up in ActivateAny.
    if (pelvType == MoveTypePelv::Rotate) ragdollHandler->ActivateAnyRotate(activeComponents);
    else ragdollHandler->ActivateAny(activeComponents);
}

void Shipment::EnableRagdoll() {
    if (ragdollHandler) ragdollHandler->ActivateAll();
}

void Shipment::DisableRagdoll() {
    if (ragdollHandler) ragdollHandler->DeactivateAll();
}

// ---- handler ----

namespace {
// Every walk goes over a copy: a callback may take shipments out of the list meanwhile.
template <class Fn>
void EachShipment(const std::vector<Ref<ShipmentBase>>& list, Fn&& fn) {
    // The null test runs as each entry is reached: a shipment destroyed earlier in the same walk
    // is skipped, while one merely taken off the list is still visited.
    auto copy = list;
    for (const Ref<ShipmentBase>& s : copy)
        if (s) fn(*s);
}
}  // namespace

void ShipmentHandler::EnableDrag() {
    EachShipment(Shipments, [](ShipmentBase& s) { s.EnableDrag(); });
}

void ShipmentHandler::DisableDrag() {
    EachShipment(Shipments, [](ShipmentBase& s) { s.DisableDrag(); });
}

void ShipmentHandler::EnableRagdoll() {
    EachShipment(Shipments, [](ShipmentBase& s) { s.EnableRagdoll(); });
}

void ShipmentHandler::DisableRagdoll() {
    EachShipment(Shipments, [](ShipmentBase& s) { s.DisableRagdoll(); });
}

void ShipmentHandler::SetParameters(const RagdollParameters* parameters) {
    EachShipment(Shipments, [&](ShipmentBase& s) {
        if (RagdollHandler* r = s.Ragdoll()) r->SetParameters(parameters);
    });
}

void ShipmentHandler::SetDragParameters() {
    EachShipment(Shipments, [](ShipmentBase& s) {
        if (RagdollHandler* r = s.Ragdoll()) r->SetDragParameters();
    });
}

void ShipmentHandler::SetFlyParameters() {
    EachShipment(Shipments, [](ShipmentBase& s) {
        if (RagdollHandler* r = s.Ragdoll()) r->SetFlyParameters();
    });
}

void ShipmentHandler::DampForFastening() {
    EachShipment(Shipments, [](ShipmentBase& s) {
        if (RagdollHandler* r = s.Ragdoll()) r->Damp(kFasteningDamping, kFasteningDamping);
    });
}

bool ShipmentHandler::Remove(ShipmentBase* shipment) {
    // The test of `shipment` matters: a null argument would otherwise equal the first entry whose
    // object is gone and be reported as listed.
    auto it = std::find_if(Shipments.begin(), Shipments.end(),
                           [&](const Ref<ShipmentBase>& s) { return shipment && s.Get() == shipment; });
    // Noted before the erase, which invalidates the iterator.
    bool listed = it != Shipments.end();
    if (listed) Shipments.erase(it);
    // Entries whose objects are gone count as no cargo on board.
    Shipments.erase(std::remove_if(Shipments.begin(), Shipments.end(), [](const Ref<ShipmentBase>& s) { return !s; }),
                    Shipments.end());
    return listed;
}

// Counts list entries, so it belongs after Remove, which has dropped the dead ones. With two on
// board, the first fall leaves one entry and nothing happens; the second leaves none and fails the
// level.
void ShipmentHandler::FailWhenEmpty() {
    if (!Shipments.empty()) return;
    LevelState::Fail(FailCause::Fell);
}

void ShipmentHandler::OnFell(ShipmentBase* shipment) {
    // Released here because the walk on defeat covers only the list, and this shipment is about to
    // leave it.
    if (shipment) shipment->OnLevelFailure(_ground.Get());
    Remove(shipment);
    // Asked even when it was no longer listed; the controller ignores it once the level is over.
    FailWhenEmpty();
}

void ShipmentHandler::OnLost(ShipmentBase* shipment) {
    if (!Remove(shipment)) return;
    FailWhenEmpty();
}

// Does not go through FailWhenEmpty, so clearing the cargo does not by itself lose the level.
void ShipmentHandler::Clear() {
    for (const Ref<ShipmentBase>& s : Shipments)
        if (s) Destroy(&s->gameObject());
    Shipments.clear();
}

// These are plain pointers, good only while the shipments live; ask again rather than keep them.
std::vector<Transform*> ShipmentHandler::ShipmentTransforms() const {
    std::vector<Transform*> out;
    for (const Ref<ShipmentBase>& s : Shipments)
        if (s) out.push_back(&s->transform());
    return out;
}

void ShipmentHandler::OnFirstFrame() {
    // Comes before the early return, so the handles start switched off even without a game
    // controller.
    DisableDrag();
    GameEventsHolder* events = LevelState::Events();
    if (!events) {
        Log::Warning("ShipmentHandler: no game controller, so victory and defeat leave the cargo as it is");
        return;
    }
    _subs.Add(events->Victory.Subscribe([this] { DisableRagdoll(); }));
    _subs.Add(events->Defeat.Subscribe([this] { OnLevelFailure(); }));
}

void ShipmentHandler::OnDestroy() {
    // The callbacks hold `this`, so they must go before the handler does.
    _subs.Clear();
    // Another handler may have put itself here since; only our own entry is cleared.
    if (Instance == this) Instance = nullptr;
}

void ShipmentHandler::OnLevelFailure() {
    Transform* ground = _ground.Get();
    EachShipment(Shipments, [ground](ShipmentBase& s) { s.OnLevelFailure(ground); });
}

}  // namespace game
