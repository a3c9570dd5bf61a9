#include <algorithm>
#include <cmath>

#include "game/belts/Belts.h"
#include "game/common/CollectionExtensions.h"
#include "game/cargo/Shipment.h"
#include "game/flight/Shake.h"
#include "game/common/LevelState.h"

namespace game {

namespace {
BeltParameters* Parameters() { return CurrentBeltParameters(); }
// How far above or below its start a randomly paired belt may end: the height of the belts over
// one shelf, not the step up to the next.
constexpr float kShelfRise = 0.5f;
}  // namespace

void BeltsHandler::Setup() {
    BeltParameters* parameters = Parameters();
    if (parameters && parameters->isRandomBelt) {
        std::vector<Belt*> belts;
        for (auto& b : _belts)
            if (Belt* belt = b.Get()) belts.push_back(belt);
        std::vector<BeltConnector*> ends;
        for (auto& c : _beltEndPoints)
            if (BeltConnector* connector = c.Get()) ends.push_back(connector);
        while (!belts.empty()) {
            if (ends.empty()) {
                Log::Error("BeltsHandler on '" + gameObject().name + "': " + std::to_string(belts.size()) +
                           " belt(s) without a free end connector keep their own end");
                break;
            }
            Belt* belt = CollectionExtensions::RandomElement(belts);
            // An end across the same shelf: a belt running up from one shelf to the other crossed
            // the cargo only here and there, and left bodies no belt crossed at the hips or the
            // chest to be pulled off their shelf by the flight.
            std::vector<BeltConnector*> near;
            const BeltConnector* start = belt->start.Get();
            for (BeltConnector* c : ends)
                if (!start || std::abs(c->transform().position().y - start->transform().position().y) <= kShelfRise)
                    near.push_back(c);
            BeltConnector* connector = CollectionExtensions::RandomElement(near.empty() ? ends : near);
            belts.erase(std::find(belts.begin(), belts.end(), belt));
            ends.erase(std::find(ends.begin(), ends.end(), connector));
            belt->end = connector;
        }
    }
    // The belts' colours are chosen as they are laid, not at the launch: the buckles at both
    // ends of a belt show its colour while it is previewed, and the strap that tightens at the
    // launch must be the one they promised.
    if (parameters && parameters->isRandomBeltMaterial) SetRandomMaterials();
    ShowMaterialsAtConnectors();
    // Each belt lies a little further in front of the cargo than the one before, so none
    // overlaps another in depth.
    float offset = 0.f;
    for (auto& b : _belts) {
        if (Belt* belt = b.Get()) belt->Generate(offset);
        offset -= 0.1f;
    }
}

void BeltsHandler::ShowMaterialsAtConnectors() {
    for (auto& b : _belts) {
        Belt* belt = b.Get();
        BeltRenderer* tight = belt ? belt->TightRenderer() : nullptr;
        LineRenderer* line = tight ? tight->_renderer.Get() : nullptr;
        if (!line || !line->sharedMaterial()) continue;
        for (BeltConnector* c : {belt->start.Get(), belt->end.Get()})
            if (c) c->onBeltMaterial.Invoke(line->sharedMaterial());
    }
}

void BeltsHandler::DisableCollisionForConnectors() {
    for (auto& b : _belts) {
        Belt* belt = b.Get();
        if (!belt) continue;
        for (BeltConnector* c : {belt->start.Get(), belt->end.Get()})
            if (BeltConnectorPhysics* physics = c ? c->Physics() : nullptr) physics->Disable();
    }
}

void BeltsHandler::EnableCollisionForConnectors() {
    for (auto& b : _belts) {
        Belt* belt = b.Get();
        if (!belt) continue;
        for (BeltConnector* c : {belt->start.Get(), belt->end.Get()})
            if (BeltConnectorPhysics* physics = c ? c->Physics() : nullptr) physics->Enable();
    }
}

void BeltsHandler::Fasten(float duration) {
    for (auto& b : _belts)
        if (Belt* belt = b.Get()) belt->StartTighten(duration);
}

void BeltsHandler::SetRandomMaterials() {
    BeltParameters* parameters = Parameters();
    std::vector<std::shared_ptr<Material>> materials;
    if (parameters)
        for (auto& m : parameters->beltMaterials) materials.push_back(m.Get());
    std::vector<const Material*> used;
    for (auto& b : _belts) {
        Belt* belt = b.Get();
        if (!belt) continue;
        auto material = GetRandomMaterial(materials, used);
        if (BeltRenderer* tight = belt->TightRenderer()) tight->SetMaterial(std::move(material));
    }
}

std::shared_ptr<Material> BeltsHandler::GetRandomMaterial(const std::vector<std::shared_ptr<Material>>& materials,
                                                          std::vector<const Material*>& used) {
    if (used.size() >= materials.size()) return CollectionExtensions::RandomElement(materials);
    std::vector<std::shared_ptr<Material>> unused;
    for (auto& m : materials)
        if (std::find(used.begin(), used.end(), m.get()) == used.end()) unused.push_back(m);
    // The list may name one material twice: once every distinct one is used, repeat at random.
    if (unused.empty()) return CollectionExtensions::RandomElement(materials);
    auto material = CollectionExtensions::RandomElement(unused);
    used.push_back(material.get());
    return material;
}

void BeltsHandler::TryRemoveRandom() {
    if (!LevelState::IsStarted()) return;
    bool anyHolding = false;
    for (auto& b : _belts)
        if (Belt* belt = b.Get(); belt && belt->IsFilled() && belt->IsHolding) anyHolding = true;
    if (anyHolding) {
        RemoveRandom();
        if (MainShaker* shaker = MainShaker::Instance) shaker->Shake(1.f);
        return;
    }
    // Nothing holds the cargo any more.
    if (ShipmentHandler* shipments = ShipmentHandler::Instance) shipments->EnableRagdoll();
    LevelState::Fail(FailCause::Belts);
}

void BeltsHandler::RemoveRandom() {
    std::vector<Belt*> holding;
    for (auto& b : _belts)
        if (Belt* belt = b.Get(); belt && belt->IsFilled() && belt->IsHolding) holding.push_back(belt);
    if (Belt* belt = CollectionExtensions::RandomElement(holding)) {
        belt->Unset();
        BeltRemoved.Raise(*belt);
    }
}

void BeltsHandler::RemoveAll() {
    for (auto& b : _belts)
        if (Belt* belt = b.Get(); belt && belt->IsFilled()) belt->Unset();
}

}  // namespace game
