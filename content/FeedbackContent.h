#pragma once
// The cargo's moods and the reward's coins: thought clouds over the passengers at the moments
// that move them (a belt coming off, the win, the loss), and the coins of a win flying into the
// coin counter when they are paid.
#include "engine/core/Engine.h"

namespace engine {
class Camera;
}
namespace game {
class GameEventsHolder;
class LevelLogic;
}  // namespace game

namespace content {

struct ScreenInterface;

// How high over a passenger's head its cloud floats.
inline constexpr float kCloudAboveHead = 0.6f;
// How many coins fly to the counter when a win is paid.
inline constexpr int kRewardCoinCount = 14;

// The cloud ("EmoCloud", kept switched off as the original its copies are made from) and the
// moods: scared over the passenger nearest a belt a penalty takes off, happy over every
// passenger at a win, crying at a loss by an empty tank, falling at any other loss. The clouds
// of a level go when the next attempt is prepared.
void BuildCargoMoods(engine::Scene& scene, game::LevelLogic& level, game::GameEventsHolder& events);

// The coins ("RewardCoins", under the main camera, so that they fly across the screen whatever
// the camera does): after a win, once the coin count goes up (the win popup pays as it closes),
// they burst from the middle of the screen and land on `counter`, an element of the interface.
void BuildRewardCoins(engine::Scene& scene, engine::Camera& camera, engine::GameObject& counter);
// The same for the game screen's interface: the coins land on its counter's coin. False when the
// scene has no main camera or the interface no coin counter.
bool BindRewardCoins(engine::Scene& scene, const ScreenInterface& hud);

}  // namespace content
