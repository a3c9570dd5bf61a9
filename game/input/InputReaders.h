#pragma once
// Input readers: keys and touch gestures turned into commands. The scene's builder sets the
// commands before the reader's first frame; a binding without a command does nothing.
#include <memory>
#include <string>
#include <vector>

#include "game/camera/Commands.h"
#include "game/common/Common.h"

namespace game {

using CommandPtr = std::shared_ptr<ICommand>;

class IInputReader {
public:
    virtual ~IInputReader() = default;
    virtual CommandPtr StartGameCommand() const = 0;
    virtual void SetStartGameCommand(CommandPtr command) = 0;
    virtual CommandPtr PauseResumeCommand() const = 0;
    virtual void SetPauseResumeCommand(CommandPtr command) = 0;
};

class KeyInputReader : public Behaviour, public IInputReader {
public:
    // Key names as the input reports them.
    std::string _startGameKey = "Return";
    std::string _pauseResumeKey = "Space";
    std::string _rotateLeftKey = "Left";
    std::string _rotateRightKey = "Right";
    std::string _quickLandKey = "Down";  // bound to nothing

    std::shared_ptr<RotateCommand> RotateLeftCommand, RotateRightCommand;
    CommandPtr StopRotateCommand;

    CommandPtr StartGameCommand() const override { return _startGame; }
    void SetStartGameCommand(CommandPtr command) override { _startGame = std::move(command); }
    CommandPtr PauseResumeCommand() const override { return _pauseResume; }
    void SetPauseResumeCommand(CommandPtr command) override { _pauseResume = std::move(command); }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    CommandPtr _startGame, _pauseResume;
    // Parallel: the command at a key's index runs when the key goes down; the last key has none.
    std::vector<std::string> _keys;
    std::vector<CommandPtr> _commands;
};

// A double tap while the level is being played pauses or resumes it.
class TouchInputReader : public Behaviour, public IInputReader {
public:
    float _tapMaxDistance = 0.1f;   // pixels
    float _doubleClickTime = 0.2f;  // seconds between the two taps, at most

    CommandPtr StartGameCommand() const override { return _startGame; }
    void SetStartGameCommand(CommandPtr command) override { _startGame = std::move(command); }
    CommandPtr PauseResumeCommand() const override { return _pauseResume; }
    void SetPauseResumeCommand(CommandPtr command) override { _pauseResume = std::move(command); }

    void OnCreate() override;
    void OnFrame() override { Update(); }

protected:
    virtual void Update();
    virtual void OnPointerDown();
    void SendStartOrPauseCommand();
    float TapMaxDistance() const { return _tapMaxDistance; }
    Vector2 LastPosition{0.f};
    // Seconds since this reader's scene was loaded (the reader is made with it).
    float SinceLoad() const;

private:
    CommandPtr _startGame, _pauseResume;
    float _lastClickTime = 0.f;  // since the load
    double _loadTime = 0.0;
};

// The touch reader's double tap, and a pointer that stays still until its release counts as
// one more tap on that release.
class SwipeInputReader : public TouchInputReader {
public:
    float _swipeMinDistance = 12.f;
    CommandPtr StopRotateCommand;

    SwipeInputReader() {
        _tapMaxDistance = 0.1f;
        _doubleClickTime = 0.2f;
    }
    void SendStopRotateCommand();
    // Whether a pointer's movement is a swipe along the configured control scheme's axis.
    static bool IsNeedToRotate(float xDiff, float yDiff);

protected:
    void Update() override;
    void OnPointerDown() override;

private:
    void OnPointerClamped();
    std::shared_ptr<RotateCommand> RotateLeftCommand, RotateRightCommand;
    bool _stillSinceDown = false;  // the pointer has not moved since it went down
};

}  // namespace game
