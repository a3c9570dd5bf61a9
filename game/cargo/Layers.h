#pragma once
// The physics layers the cargo, belts and rocket share. A touch ray sees only drag handles; a
// belt ray sees only the cargo's bones and shipment roots.
#include <cstdint>

namespace game {

inline constexpr int kDefaultLayer = 0;
inline constexpr int kCargoLayer = 8;    // bone colliders and shipment roots
inline constexpr int kDragLayer = 9;     // drag handles, active only while the cargo is placed
inline constexpr int kBeltLayer = 10;    // belt points
inline constexpr int kRocketLayer = 11;
inline constexpr int kTriggerLayer = 12; // game-over volumes

inline constexpr uint32_t kTouchMask = 1u << kDragLayer;
inline constexpr uint32_t kBeltRayMask = 1u << kCargoLayer;

}  // namespace game
