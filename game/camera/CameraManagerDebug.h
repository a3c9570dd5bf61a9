#pragma once
// A developer's keys to step through the camera states: E the next one, Q back to the one
// before. Only developer builds of the scene carry it.
#include <string>

#include "game/common/Common.h"

namespace game {

class CameraManagerDebug : public Behaviour {
public:
    std::string _nextStateKey = "E";
    std::string _previousStateKey = "Q";

    void OnFrame() override;
};

}  // namespace game
