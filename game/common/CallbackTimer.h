#pragma once
// A repeating countdown driven by its owner's own time step; at most one firing per Update,
// and the overshoot is dropped (the pendulum reads elapsedTime for its curve).
#include "game/common/Common.h"

namespace game {

class CallbackTimer {
public:
    float elapsedTime = 0.f;

    CallbackTimer(float interval, Callback callback) : _callback(std::move(callback)), _interval(interval) {}

    bool IsStarted() const { return _isStarted; }
    float Interval() const { return _interval; }

    void Update(float value) {
        if (!_isStarted) return;
        elapsedTime += value;
        if (elapsedTime >= _interval) {
            if (_callback) _callback();
            elapsedTime = 0.f;
        }
    }
    void Start() { _isStarted = true; }
    void Unpause() { _isStarted = true; }
    void Pause() { _isStarted = false; }
    void Stop() {
        elapsedTime = 0.f;
        _isStarted = false;
    }
    void Reset() { elapsedTime = 0.f; }

private:
    bool _isStarted = false;
    Callback _callback;
    float _interval;
};

// A plain countdown that the caller steps; it may run below zero.
class Timer {
public:
    float initTime;
    float currentTime;

    explicit Timer(float _initTime) : initTime(_initTime), currentTime(_initTime) {}
    void Update(float _deltaTime) {
        if (currentTime > 0.f) currentTime -= _deltaTime;
    }
    bool IsFinish() const { return currentTime <= 0.f; }
    void Reload() { currentTime = initTime; }
    void ChangeInitTime(float _newInitTime) { initTime = currentTime = _newInitTime; }
};

}  // namespace game
