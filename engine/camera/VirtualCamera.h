#pragma once
// Virtual cameras: each describes a view (where the camera would be and how it would look),
// computed every frame through a small pipeline: body (position from the follow target),
// aim (rotation), noise (hand-held shake). Extensions run after each stage and may change the
// state. The brain on the main camera picks the live virtual camera by priority, blends
// between cameras when the live one changes, and places the real camera.
#include <functional>
#include <vector>

#include "engine/core/Core.h"

namespace engine {

enum class CameraStage { Body = 0, Aim = 1, Noise = 2 };

struct CameraState {
    Vector3 rawPosition{0.f};     // after the body
    Quaternion rawOrientation{1.f, 0.f, 0.f, 0.f};
    Vector3 positionCorrection{0.f};        // added by noise
    Quaternion orientationCorrection{1.f, 0.f, 0.f, 0.f};
    float fieldOfView = 60.f;
    Vector3 FinalPosition() const { return rawPosition + positionCorrection; }
    Quaternion FinalOrientation() const { return rawOrientation * orientationCorrection; }
};

class VirtualCamera;

// Called after each pipeline stage of the camera it sits beside (same object).
class CameraExtension : public Behaviour {
public:
    virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state, float deltaTime) = 0;
};

// Places the camera at the follow target plus an offset, each axis damped (seconds to
// cover most of the distance; 0 is immediate).
struct FramingBody {
    Vector3 followOffset{0.f, 5.f, -10.f};
    Vector3 damping{1.f, 1.f, 1.f};
};

// Perlin noise on position and rotation, scaled by gains the game drives (camera shake).
struct CameraNoise {
    bool enabled = false;
    float amplitudeGain = 1.f;
    float frequencyGain = 1.f;
    Vector3 positionAmplitude{0.1f, 0.1f, 0.f};
    Vector3 rotationAmplitude{0.5f, 0.5f, 0.3f};  // degrees
    float frequency = 1.f;                        // cycles a second
};

class VirtualCamera : public Behaviour {
public:
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;  // none: keep the camera's own rotation
    FramingBody body;
    CameraNoise noise;
    float fieldOfView = 60.f;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Puts the camera here at once, skipping the body's damping for this frame.
    void ForceCameraPosition(const Vector3& position, const Quaternion& rotation);
    // Runs the pipeline for this frame.
    void UpdateState(float deltaTime);
    const CameraState& State() const { return _state; }
    uint64_t ActivationOrder() const { return _activation; }

private:
    CameraState _state;
    bool _hasPrevious = false;
    bool _forced = false;
    float _noiseTime = 0.f;
    uint64_t _activation = 0;
};

// On the main camera: applies the live virtual camera each frame (after the late frame hooks).
class CameraBrain : public Behaviour {
public:
    float defaultBlendTime = 0.5f;  // seconds; 0 cuts
    // Writes the field of view into the real camera (set by the content builder).
    std::function<void(float)> applyFieldOfView;

    void OnLateFrame() override;
    VirtualCamera* LiveCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blendTime > 0.f && _blendElapsed < _blendTime; }

    // Every enabled virtual camera of the current engine, in activation order.
    static std::vector<Ref<VirtualCamera>>& Cameras();
    static uint64_t NextActivation();

private:
    Ref<VirtualCamera> _live;
    CameraState _from;
    float _blendTime = 0.f, _blendElapsed = 0.f;
    CameraState _last;
    bool _hasLast = false;
};

}  // namespace engine
