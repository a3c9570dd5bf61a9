#include "game/flight/Shake.h"

#include <vector>

#include "engine/platform/Device.h"
#include "game/belts/Belts.h"
#include "game/cargo/Shipment.h"
#include "game/game_flow/Configs.h"
#include "game/common/LevelState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"

namespace game {

// ---- CameraShake ----

const CameraShakeParameters& CameraShake::Parameters() { return ConfigHandler::Main()->cameraShake; }

void CameraShake::FindCamera() {
    if (!_camera) _camera = gameObject().Get<VirtualCamera>();
}

void CameraShake::OnCreate() { FindCamera(); }

void CameraShake::OnFirstFrame() {
    FindCamera();  // a camera added after this behaviour is found here
    // Every level end settles the camera, whatever was shaking it.
    if (GameEventsHolder* events = LevelState::Events()) _subs.Add(events->Ended.Subscribe([this] { StopShake(); }));
}

void CameraShake::OnDestroy() { _subs.Clear(); }

CameraNoise* CameraShake::Noise() const { return _camera ? &_camera->noise : nullptr; }

float CameraShake::Amplitude() const {
    const CameraNoise* noise = Noise();
    return noise ? noise->amplitudeGain : 0.f;
}

void CameraShake::SetAmplitude(float value) {
    if (CameraNoise* noise = Noise()) noise->amplitudeGain = value;
}

void CameraShake::StartShake() {
    const auto& keys = Parameters().amplitudeByRealTime.Keys();
    // A curve without keys has no length: no shake, the gain only settles on its target.
    StartShake(keys.empty() ? 0.f : keys.back().time);
}

void CameraShake::StartShake(float duration) { StartAmplitudeRoutine(ShakeByCurve(duration)); }

void CameraShake::StartEndlessShake() {
    const auto& endless = Parameters().endlessShaking;
    if (!endless.enabled) return;
    _targetAmplitude = endless.amplitude;
    StartAmplitudeRoutine(MoveToTarget());
}

void CameraShake::StopShake() {
    _targetAmplitude = 0.f;
    StartAmplitudeRoutine(RampDown(0.f));
}

void CameraShake::StartAmplitudeRoutine(Routine routine) {
    // Only one routine moves the gain at a time.
    _amplitudeRoutine.Stop();
    _amplitudeRoutine = StartRoutine(std::move(routine));
}

Routine CameraShake::ShakeByCurve(float duration) {
    float t = 0.f;
    while (t < duration) {
        co_await NextFrame{};
        SetAmplitude(Parameters().amplitudeByRealTime.Evaluate(t));
        t += Time::deltaTime();
    }
    co_await MoveToTarget();
}

Routine CameraShake::MoveToTarget() {
    const float target = _targetAmplitude;
    if (target < Amplitude())
        co_await RampDown(target);
    else
        co_await RampUp(target);
}

// The step is the physics step's length, not the frame's: the rates were tuned that way.
Routine CameraShake::RampUp(float value) {
    while (_camera && Amplitude() < value) {
        SetAmplitude(Amplitude() + Time::fixedDeltaTime() * Parameters().increasingRate);
        co_await NextFrame{};
    }
    SetAmplitude(value);
}

Routine CameraShake::RampDown(float value) {
    while (_camera && value < Amplitude()) {
        SetAmplitude(Amplitude() - Time::fixedDeltaTime() * Parameters().decreasingRate);
        co_await NextFrame{};
    }
    SetAmplitude(value);
}

// ---- MainShaker ----

MainShaker* MainShaker::Instance = nullptr;

namespace {
bool IsVibrationEnabled() { return ConfigHandler::Main()->vibration.enabled; }

// A copy: a belt's reaction may change the handler's list.
std::vector<Ref<Belt>> CurrentBelts() {
    if (!LevelLogic::Instance) return {};
    RocketBase* rocket = LevelLogic::Instance->Rocket();
    BeltsHandler* belts = rocket ? rocket->Belts() : nullptr;
    return belts ? belts->Belts() : std::vector<Ref<Belt>>{};
}
}  // namespace

void MainShaker::Shake(float multiplier) {
    if (!LevelState::IsStarted()) return;
    _isShaking = true;
    if (_cameraShake) _cameraShake->StartShake();
    for (auto& belt : CurrentBelts())
        if (belt) belt->Disconnect();
    if (ShipmentHandler::Instance) {
        auto shipments = ShipmentHandler::Instance->Shipments;
        for (auto& shipment : shipments)
            if (shipment && shipment->Ragdoll()) shipment->Ragdoll()->Shake(multiplier);
    }
    InvokeAtTime(kShakeLength, [this] { EndShake(); });
    if (IsVibrationEnabled()) Device::Vibrate(kPopMilliseconds);
}

void MainShaker::ShakeCamera(float duration) {
    if (_cameraShake) _cameraShake->StartShake(duration);
    // Whole seconds only: a 2.5 s shake vibrates for 2 s.
    const int milliseconds = static_cast<int>(duration) * 1000;
    if (IsVibrationEnabled() && milliseconds > 0) Device::Vibrate(milliseconds);
}

void MainShaker::EndShake() {
    if (!_isShaking) return;
    _isShaking = false;
    // A level ended within the jolt: its belts have been dealt with by its verdict (the cargo
    // frozen on a win, the belts taken off on a loss), and must not start holding again.
    if (!LevelState::IsStarted()) return;
    for (auto& belt : CurrentBelts())
        if (belt) belt->StartConnect();
}

void MainShaker::StartEndlessShake() {
    if (_cameraShake) _cameraShake->StartEndlessShake();
}

}  // namespace game
