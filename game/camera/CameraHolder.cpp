/*
 * Defines the shared holder pointer, null until a holder's OnCreate runs.
 */
#include "game/camera/CameraHolder.h"

namespace game {

CameraHolder* CameraHolder::Instance = nullptr;

}  // namespace game
