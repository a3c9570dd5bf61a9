#pragma once
// Belts strap the cargo to the rocket: a chain of small points between two buckles, previewed
// as a dotted line, tightened over the cargo at the flight, each point then holding the bone
// in front of it. The handler on the rocket pairs, lays, fastens and removes them.
#include <memory>
#include <vector>

#include "game/belts/BeltConnector.h"
#include "game/belts/BeltGenerator.h"
#include "game/belts/BeltParameters.h"
#include "game/belts/BeltPoint.h"
#include "game/belts/BeltRenderer.h"
#include "game/common/ExtendedMono.h"

namespace game {

class Belt;

class BeltsHandler : public Behaviour {
public:
    std::vector<Ref<Belt>> _belts;                  // in a fixed order (the rocket template's builder sets it)
    std::vector<Ref<BeltConnector>> _beltEndPoints;  // the ends available for random pairing
    const std::vector<Ref<Belt>>& Belts() const { return _belts; }
    const std::vector<Ref<BeltConnector>>& BeltEndPoints() const { return _beltEndPoints; }

    // Pairs the belts with end connectors (at random when the level asks, each with an end at
    // most half a metre above or below its start where there is one: across the same shelf), gives them their
    // materials (at random when the level asks) and lays them, each 0.1 further in front of the
    // cargo than the one before. Both connectors of a belt are told its material.
    void Setup();
    void DisableCollisionForConnectors();
    void EnableCollisionForConnectors();
    // Tightens every belt over `duration`, in the material Setup gave it.
    void Fasten(float duration);
    // One random filled and holding belt off, then a shake; with none holding, the level fails.
    // Does nothing once the level is no longer started.
    void TryRemoveRandom();
    // Raised with the belt such a penalty has just taken off (not for the belts that all come off
    // at a loss): the game scene's builder shows the cargo's fright.
    Event<Belt&> BeltRemoved;
    void RemoveAll();

private:
    void SetRandomMaterials();
    void ShowMaterialsAtConnectors();
    void RemoveRandom();
    // Materials not used yet while there are some, random repeats after that.
    static std::shared_ptr<Material> GetRandomMaterial(const std::vector<std::shared_ptr<Material>>& materials,
                                                       std::vector<const Material*>& used);
};

class Belt : public ExtendedMono {
public:
    struct TightenParameters {
        float speed = 0.2f;
        float start = 0.5f;
        float end = 0.25f;
        template <class V>
        void Fields(V& v) {
            v("speed", speed);
            v("start", start);
            v("end", end);
        }
    };

    Ref<BeltConnector> start, end;
    Ref<BeltGenerator> _generator;
    Ref<BeltRenderer> _dotRenderer;
    Ref<BeltRenderer> _tightRenderer;
    AnimationCurve _curve;        // the bulge's profile along the belt, over 0..1
    float _curveDistance = 2.5f;  // the bulge's depth
    TightenParameters _tighten;
    // Set by the first point that takes hold of a bone, cleared when any point lets go.
    bool IsHolding = false;
    bool _isNeedToUpdate = false;  // the lines follow the points every frame while set
    float _zOffset = 0.f;

    BeltRenderer* TightRenderer() const { return _tightRenderer.Get(); }
    bool IsFilled() const;
    const std::vector<Vector3>& Points() const;

    void Generate(float stepValue);
    void StartTighten(float duration);
    void Disconnect();
    void StartConnect();
    void Unset();
    void OnHoldStarted() { IsHolding = true; }
    void OnHoldEnded() { IsHolding = false; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    static BeltParameters* Parameters() { return CurrentBeltParameters(); }
    void OnGenerated();
    void OnStartTighten(float duration);
    Routine Tighten(float endValue);
    Routine BecomeSolid();
    void RotateBones(float value);
    void UpdateLines();

    // A copy of a belt (a template being instantiated) subscribes on its own at its first frame;
    // it must not carry, and later cut, the original's subscription.
    struct OwnConnection {
        Connection connection;
        OwnConnection() = default;
        OwnConnection(const OwnConnection&) {}
        OwnConnection& operator=(const OwnConnection&) { return *this; }
    };
    OwnConnection _endedSubscription;
    std::vector<Vector3> _positions;  // read once a frame, shared by both lines
};

}  // namespace game
