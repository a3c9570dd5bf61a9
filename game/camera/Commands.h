#pragma once
// Commands the input readers run: one operation each, bound to a key or a gesture by the
// scene's builder.
#include "game/common/Common.h"

namespace game {

class Popup;

class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void Execute() = 0;
};

// Pauses a level being played (the pause popup opens) and resumes it from that popup as its
// resume button does, so the popup closes with the pause and a second one never opens. Before
// the start, after the end, or under another popup it does nothing.
class PauseResumeCommand : public ICommand {
public:
    // A popup that takes over the pause while it is open (the tutorial sets itself here when
    // it starts): the command does nothing until that popup has closed or is gone. One per
    // engine; SetBlocker(nullptr) clears it.
    static void SetBlocker(Popup* popup);
    void Execute() override;
};

// Turning the camera by a key: the game's camera has no turn, so both do nothing.
class RotateCommand : public ICommand {
public:
    explicit RotateCommand(float angle) : _angle(angle) {}
    float Angle() const { return _angle; }
    void Execute() override {}
    void Execute(float) {}

private:
    float _angle;
};

}  // namespace game
