#include "game/minigame/FuelMinigame.h"

#include <algorithm>

#include "engine/ui/EventSystem.h"
#include "game/game_flow/Configs.h"
#include "game/common/LevelState.h"
#include "game/sound/SoundPlayer.h"

namespace game {

namespace {
// Where this frame's press went down (the pointer may have moved on within the frame).
Vector2 PressPosition() {
    for (const InputEvent& e : Engine::Current().input().frameEvents())
        if (e.kind == InputEvent::Kind::PointerDown) return e.position;
    return Input::mousePosition();
}
}  // namespace

void FuelMinigame::OnCreate() {
    if (_pendulum) _pendulum->Deactivate();
    GameConfig* config = ConfigHandler::Main();
    for (const std::string& problem : config->fuelMinigame.Problems()) Log::Error(config->Path() + ": " + problem);
}

void FuelMinigame::OnDestroy() {
    MinigameBase::OnDestroy();
    _onTap.RemoveAllListeners();
    _restartTimer.Kill();
}

void FuelMinigame::Activate() {
    if (_ranges) _ranges->Rebuild();
    if (_pendulum) _pendulum->Activate();
    if (_fuelPresenter) _fuelPresenter->Show();
    if (_progress) _progress->Init();
    SetIsActive(true);
    _isPaused = false;
    onStarted.Invoke();
}

void FuelMinigame::Deactivate() {
    if (_pendulum) _pendulum->Deactivate();
    if (_fuelPresenter) _fuelPresenter->Hide();
    if (_progress) _progress->Disable();
    SetIsActive(false);
    onCompleted.Invoke();
}

bool FuelMinigame::PressIsOnInterface() const {
    // The element under the finger as the interface saw it, before any of its handlers ran (a
    // popup button may already have closed its popup by now); without an event system, what
    // lies under the press.
    const EventSystem* events = EventSystem::Current();
    const GameObject* hit = events ? events->lastEvent().target : EventSystem::Raycast(PressPosition());
    return hit && !hit->transform().IsChildOf(transform());
}

void FuelMinigame::OnUpdate() {
    if (!IsActive() || _isPaused || !Input::GetMouseButtonDown(0)) return;
    // A paused or finished level takes no minigame taps, and a tap meant for a control is not
    // also a minigame tap.
    if (!LevelState::IsPlaying() || PressIsOnInterface()) return;
    OnPointerDown();
}

void FuelMinigame::OnPointerDown() {
    _isPaused = true;
    if (_pendulum) _pendulum->Pause();
    if (_ranges) _ranges->HandleZone();
    _onTap.Invoke();
    SoundPlayer::PlaySoundFx("TapMinigame");
    // The rest belongs to the scene, not to this object, so a deactivation of the minigame
    // never leaves the arrow stopped for good; it dies with the minigame. A newer tap's rest
    // replaces an older one, so a stale rest never cuts a new one short.
    const float rest = std::max(ConfigHandler::Main()->fuelMinigame.restartTime, 0.f);
    _restartTimer.Kill();
    _restartTimer = Tween::DelayedCall(rest, [this] { Restart(); }).SetTarget(this);
}

void FuelMinigame::Restart() {
    _isPaused = false;
    if (_pendulum) _pendulum->Unpause();
}

}  // namespace game
