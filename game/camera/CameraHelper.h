#pragma once
// Switches the two extra camera set-ups on while the player drags cargo and off again after.
// Entry points for the scene's event lists around the drag.
#include "game/common/Common.h"

namespace game {

class CameraHelper : public Behaviour {
public:
    Ref<GameObject> _dragCamera, _beltCamera;  // the game scene's builder sets them

    void OnDragStarted();
    // The belt camera stays on while no player look is in the scene to be framed by the others.
    void OnDragEnded();
};

}  // namespace game
