/*
 * Polls keys and the primary pointer once a frame and executes the matching commands. The key
 * reader pairs keys with commands by index. The touch reader compares the times of successive
 * presses, and the swipe reader builds on it, following the pointer from press to release through
 * the shared LastPosition.
 */
#include "game/input/InputReaders.h"

#include <cmath>

#include "game/common/LevelState.h"
#include "game/game_flow/Configs.h"

namespace game {

// ---- keys ----

void KeyInputReader::OnFirstFrame() {
    _keys = {_startGameKey, _pauseResumeKey, _rotateLeftKey, _rotateRightKey, _quickLandKey};
    // The commands are copied here, so one set after the first frame does not reach its key.
    _commands = {_startGame, _pauseResume, RotateLeftCommand, RotateRightCommand};
}

void KeyInputReader::OnFrame() {
    for (size_t i = 0; i < _keys.size(); ++i)
        if (Input::GetKeyDown(_keys[i]) && i < _commands.size() && _commands[i]) _commands[i]->Execute();
}

// ---- touch ----

void TouchInputReader::OnCreate() { _loadTime = Time::timeAsDouble(); }

// Subtracting as doubles keeps short intervals exact even after a long run.
float TouchInputReader::SinceLoad() const { return static_cast<float>(Time::timeAsDouble() - _loadTime); }

void TouchInputReader::Update() {
    if (LevelState::IsPlaying() && Input::GetMouseButtonDown(0)) OnPointerDown();
}

void TouchInputReader::OnPointerDown() {
    LastPosition = Input::mousePosition();
    const float now = SinceLoad();
    // With 0.2 s allowed, presses at 5.0 and 5.15 count as a double tap, while 5.0 and 5.3 do not.
    if (now - _lastClickTime <= _doubleClickTime && _pauseResume) _pauseResume->Execute();
    _lastClickTime = now;
}

void TouchInputReader::SendStartOrPauseCommand() {
    if (_pauseResume) _pauseResume->Execute();
}

// ---- swipes ----

void SwipeInputReader::Update() {
    // Runs first so that a new press sets LastPosition before movement is measured from it.
    TouchInputReader::Update();
    if (Input::GetMouseButton(0)) OnPointerClamped();
    if (Input::GetMouseButtonUp(0)) {
        // A pointer that never moved is a tap, counted once, at its release: counting it on
        // every frame it stays down would toggle the pause at frame rate.
        if (_stillSinceDown) SendStartOrPauseCommand();
        _stillSinceDown = false;
        SendStopRotateCommand();
    }
}

void SwipeInputReader::OnPointerDown() {
    TouchInputReader::OnPointerDown();
    _stillSinceDown = true;
}

void SwipeInputReader::OnPointerClamped() {
    const Vector2 at = Input::mousePosition();
    const Vector2 d = at - LastPosition;
    // Movement is measured since the previous frame, and reaching the limit on either axis ends
    // the still state.
    if (!(std::abs(d.x) < TapMaxDistance() && std::abs(d.y) < TapMaxDistance())) _stillSinceDown = false;
    LastPosition = at;
}

void SwipeInputReader::SendStopRotateCommand() {
    if (StopRotateCommand) StopRotateCommand->Execute();
}

bool SwipeInputReader::IsNeedToRotate(float xDiff, float yDiff) {
    const GameConfig* config = ConfigHandler::Main();
    if (!config) return false;
    switch (config->control.type) {
        // A movement of 30 across and 10 up matches this scheme only; equal distances match
        // neither.
        case ControlType::LeftRigthSwipe: return std::abs(xDiff) > std::abs(yDiff);
        case ControlType::UpDownSwipe: return std::abs(xDiff) < std::abs(yDiff);
        default: return false;
    }
}

}  // namespace game
