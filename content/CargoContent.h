#pragma once
// The cargo and everything that holds it: passenger and crate templates dressed on the physical
// ragdolls, the belt point template, the belts and shelves on the rocket, and the game scene's
// cargo objects (shipment handler, touch handlers, gravity, shakes, the dropping ground and the
// game-over volume under the launch site).
#include <array>

#include "engine/core/Engine.h"

namespace engine {
class Camera;
class VirtualCamera;
}  // namespace engine

namespace game {
class LevelLogic;
class Rocket;
}  // namespace game

namespace content {

inline constexpr std::array<const char*, 4> kPassengerTemplates = {"Passenger1", "Passenger2", "Passenger3",
                                                                   "Passenger4"};
inline constexpr std::array<const char*, 3> kCrateTemplates = {"CrateSmall", "CrateMedium", "CrateLarge"};
// A medium crate carrying a pennant on a rubbery stalk.
inline constexpr const char* kFlagCrateTemplate = "CrateFlag";
inline constexpr const char* kBeltPointTemplate = "BeltPoint";

// The rocket's places for cargo, main first: a row of three on the lower shelf and two above.
inline constexpr int kRocketCargoPlaces = 5;

// The cargo and belt point templates, and the belt materials.
void RegisterCargoTemplates(engine::Engine& engine);

// Shelves, placement points, belts with their buckles, the belts' handler and the finish, on a
// rocket's root.
void BuildRocketCargoRig(engine::GameObject& rocketRoot, game::Rocket& rocket);

struct CargoSceneParts {
    engine::GameObject* ground = nullptr;  // the launch site that drops away
    engine::Camera* mainCamera = nullptr;
    engine::VirtualCamera* followCamera = nullptr;
};

// The game scene's cargo objects and the layers' collision rules for the cargo. Made before the
// game controller, whose first frame may start the first level: the shipment handler's own first
// frame must not come after the level's preparation.
void BuildCargoSceneObjects(engine::Scene& scene, const CargoSceneParts& parts);
// The level builder's cargo generator and the ground it puts back.
void WireCargoToLevel(game::LevelLogic& level, engine::GameObject* ground);

// Which layers touch which: belt points only the cargo, drag handles nothing.
void SetCargoLayerCollisions();

}  // namespace content
