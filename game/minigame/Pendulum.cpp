#include "game/minigame/Pendulum.h"

#include "game/game_flow/Configs.h"
#include "game/common/LevelState.h"

namespace game {

namespace {
const AnimationCurve& SpeedCurve() { return ConfigHandler::Main()->fuelMinigame.pendulumCurve; }
}  // namespace

void Pendulum::OnCreate() {
    // A curve without a key at a positive time has no swing to run: the arrow then stays where
    // it is (the configuration check reports the curve) instead of flipping every frame.
    const float interval = ConfigHandler::Main()->fuelMinigame.SwingLength();
    _timer = std::make_unique<CallbackTimer>(interval, [this] { OnTimerFinished(); });
    if (_visualizer) _visualizer->Disable();
}

void Pendulum::Activate() {
    if (_isActive) return;
    if (_timer) _timer->Start();
    if (_visualizer) _visualizer->Enable();
    _isActive = true;
}

void Pendulum::Deactivate() {
    if (!_isActive) return;
    if (_timer) _timer->Stop();
    _isActive = false;
    if (_visualizer) _visualizer->Disable();
}

void Pendulum::Pause() {
    if (_timer) _timer->Pause();
}

void Pendulum::Unpause() {
    if (_timer) _timer->Unpause();
}

void Pendulum::OnFrame() {
    if (LevelState::IsPlaying()) OnUpdate();
}

void Pendulum::OnUpdate() {
    if (!_isActive || !_timer || !_timer->IsStarted()) return;
    const float interval = _timer->Interval();
    if (!(interval > 0.f)) return;
    _timer->Update(Time::deltaTime() * SpeedCurve().Evaluate(_timer->elapsedTime));
    // After the step: right after a swing ends the arrow shows the end it has just reached.
    if (_visualizer) _visualizer->UpdateFilling(_timer->elapsedTime / interval);
}

void Pendulum::OnTimerFinished() {
    if (_visualizer) _visualizer->ChangeDirection();
}

}  // namespace game
