#pragma once
// What a level builds and clears: the rocket, the surroundings listed in the scene, and the
// (unused by the flow) level blocks.
#include <vector>

#include "game/game_flow/Configs.h"
#include "game/common/ExtendedMono.h"
#include "game/game_flow/GameLogic.h"

namespace game {

class RocketBase;
class ShipmentBase;

template <class T>
class Generator : public ExtendedMono, public IGenerator {
public:
    static LevelInfo* Info();
    virtual T* Generate() = 0;
};

class RocketGenerator : public Generator<RocketBase> {
public:
    RocketBase* Generate() override;
    void Clear() override;

private:
    Ref<Behaviour> _rocket;  // the last rocket built
};

// The level's cargo: the first shipment on the rocket's main point, each further one on a free
// additional point, turned to face the camera, made a child of its point.
class ShipmentGenerator : public Generator<ShipmentBase> {
public:
    static constexpr Vector3 _initialAngles{0.f, 180.f, 0.f};

    ShipmentBase* Generate() override { return nullptr; }
    ShipmentBase* Generate(int index);
    void Clear() override;

private:
    Transform* GetSpawnPoint(int index) const;
    std::vector<Ref<ShipmentBase>> _objectsInGame;
};

// Scene objects cleared at every restart; since nothing adds to the list at run time, the
// first restart clears them and later ones find it empty.
class EnvGenerate : public Generator<Transform> {
public:
    Ref<Transform> _root;
    std::vector<Ref<GameObject>> _inGameObject;

    void OnCreate() override { GameLogic::Generators().push_back(this); }
    // Leaves the controller's list with its object, so a reloaded scene leaves no stale entry.
    void OnDestroy() override;
    Transform* Generate() override { return nullptr; }
    void Clear() override;
};

class Level : public Behaviour {
public:
    Ref<Transform> _startPoint;
    Transform* StartPoint() const { return _startPoint.Get(); }
    void Reset() {}
};

class LevelGenerator : public Generator<Level> {
public:
    Ref<Behaviour> _logic;
    Ref<Transform> _root;
    Level* Generate() override { return nullptr; }
    void Clear() override;

private:
    std::vector<Ref<Level>> _objectsInGame;
};

// Scene markers without a role in the flow.
class AboutLevel : public Behaviour {};
class GameElement : public Behaviour {
public:
    Ref<Transform> _point;
    Vector3 _size{10.f, 20.f, 10.f};
    Color _gizmosColor = Color::White();
    Transform* Point() const { return _point.Get(); }
    Vector3 Size() const { return _size; }
};

// Every named template of every level exists; errors name the asset and the template.
bool ValidateLevels();

}  // namespace game
