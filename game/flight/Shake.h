#pragma once
// Physical feedback: the camera's shake and the single entry for a jolt, which shakes the
// camera, makes the cargo and belts react and vibrates the device.
// (This header is the contract other subsystems use; the shake code fills in the rest.)
#include "engine/camera/VirtualCamera.h"
#include "game/flight/FlightParameters.h"
#include "game/common/ExtendedMono.h"

namespace game {

// Drives the noise amplitude gain of the virtual camera on its own object: a short shake
// follows the configured curve, then the gain settles back to its steady target (the
// endless flight shake, or zero once the level has ended).
class CameraShake : public Behaviour {
public:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    // The whole configured curve; a curve without keys is no shake at all.
    void StartShake();
    void StartShake(float duration);
    void StartEndlessShake();
    void StopShake();

    float Amplitude() const;
    float TargetAmplitude() const { return _targetAmplitude; }

private:
    static const CameraShakeParameters& Parameters();
    // The noise of _camera, which owns it; none once the camera is gone.
    CameraNoise* Noise() const;
    void FindCamera();
    void SetAmplitude(float value);
    void StartAmplitudeRoutine(Routine routine);
    Routine ShakeByCurve(float duration);
    Routine MoveToTarget();
    Routine RampUp(float value);
    Routine RampDown(float value);

    Ref<VirtualCamera> _camera;
    float _targetAmplitude = 0.f;
    RoutineHandle _amplitudeRoutine;
    SubscriptionBag _subs;
};

class MainShaker : public ExtendedMono {
public:
    static MainShaker* Instance;
    // The length of the device's short pop on a jolt. The platform has only timed
    // vibrations, so the pop is a vibration this short.
    static constexpr int kPopMilliseconds = 20;
    // Belts reconnect this long after a jolt.
    static constexpr float kShakeLength = 0.5f;

    Ref<CameraShake> _cameraShake;  // the follow camera's, set by the game scene's builder

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // Does nothing once the level is no longer started.
    void Shake(float multiplier);
    void ShakeCamera(float duration);
    void EndShake();
    void StartEndlessShake();

    bool IsShaking() const { return _isShaking; }

private:
    bool _isShaking = false;
};

}  // namespace game
