#pragma once
// The framing of the cargo while the player drags it: two still cameras over the pad that the
// camera helper switches on when a drag takes hold and off when it lets go, the brain blending
// between them and the rig's follow camera.
#include "engine/core/Engine.h"

namespace game {
class GameEventsHolder;
class PreparationState;
}  // namespace game

namespace content {

// The drag's framing: higher over the pad and looking down onto the shelves, at the pad
// framing's distance from the cargo (the finger's hold keeps its distance from the eye, so a
// camera that swung nearer or farther would pull the held part with it).
inline constexpr int kDragCameraPriority = 30;
inline constexpr int kBeltCameraPriority = 20;
// Seconds the brain takes over any change of the live camera.
inline constexpr float kFramingBlendTime = 0.4f;

// The drag and belt cameras ("DragCamera", "BeltCamera", both switched off) and their helper
// ("DragFraming"), bound to the start and end of every drag. The belt camera, which the helper
// may leave on, goes off at the launch and whenever a level is prepared.
void BuildDragFraming(engine::Scene& scene, game::PreparationState& preparation, game::GameEventsHolder& events);

}  // namespace content
