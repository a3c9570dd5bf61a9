/*
 * Computes a pose for each enabled virtual camera every late frame and moves the real camera to
 * the winner's pose. Cameras enter a registry when enabled and leave it when disabled; the brain
 * reads that registry, updates the cameras in it and blends from its own last output when the
 * winner changes. Each camera carries its raw pose from one frame to the next for damping, while
 * noise is held apart as a correction so that it does not feed back into the follow motion.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
struct Registry {
    std::vector<Ref<VirtualCamera>> cameras;
    uint64_t activation = 0;
};
Registry& Reg() {
    static PerEngine<Registry> r;
    return r.Get();
}

// Moves a fixed fraction of the remaining gap per unit of time. With damping 1 and dt 1/60, k is 1
// - exp(-0.0767), about 0.074; two half steps leave the same gap as one full step.
float Damp(float current, float target, float damping, float dt) {
    if (damping <= 0.f || dt <= 0.f) return target;
    // Exponential approach: about 99% of the way after `damping` seconds, independent of rate.
    float k = 1.f - std::exp(-4.6f * dt / damping);
    return current + (target - current) * k;
}

// Folds the noise of both sides into the raw pose and leaves the corrections at their defaults, so
// reading the final pose of the result does not apply noise twice.
CameraState Blend(const CameraState& a, const CameraState& b, float t) {
    CameraState s;
    s.rawPosition = a.FinalPosition() + (b.FinalPosition() - a.FinalPosition()) * t;
    s.rawOrientation = glm::normalize(glm::slerp(a.FinalOrientation(), b.FinalOrientation(), t));
    s.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    return s;
}
}  // namespace

std::vector<Ref<VirtualCamera>>& CameraBrain::Cameras() { return Reg().cameras; }
uint64_t CameraBrain::NextActivation() { return ++Reg().activation; }

// Takes a new number on every enable, so switching a camera off and on makes it the newest among
// equal priorities.
void VirtualCamera::OnEnable() {
    _activation = CameraBrain::NextActivation();
    Reg().cameras.emplace_back(this);
}

// Also sweeps out references whose camera is gone. Forgetting the previous pose makes the camera
// start at its goal when enabled again, not glide from an old place.
void VirtualCamera::OnDisable() {
    auto& list = Reg().cameras;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<VirtualCamera>& r) { return !r || r.Get() == this; }),
               list.end());
    _hasPrevious = false;
}

// Harmless after an earlier OnDisable, since the list then holds no entry for this camera.
void VirtualCamera::OnDestroy() { OnDisable(); }

// Setting _hasPrevious makes the following frame damp away from the forced pose instead of jumping
// to the goal.
void VirtualCamera::ForceCameraPosition(const Vector3& position, const Quaternion& rotation) {
    transform().SetPositionAndRotation(position, rotation);
    _state.rawPosition = position;
    _state.rawOrientation = rotation;
    _forced = true;
    _hasPrevious = true;
}

void VirtualCamera::UpdateState(float dt) {
    // Extensions receive _state by reference, so what one changes is seen by the next extension
    // and by the later stages.
    auto runExtensions = [&](CameraStage stage) {
        for (auto& c : gameObject().components())
            if (auto* e = dynamic_cast<CameraExtension*>(c.get()); e && e->isActiveAndEnabled())
                e->PostPipelineStageCallback(*this, stage, _state, dt);
    };
    _state.fieldOfView = fieldOfView;
    // Cleared each frame because the noise stage writes them only when it is active; otherwise the
    // last shake would stay.
    _state.positionCorrection = Vector3{0.f};
    _state.orientationCorrection = Quat::Identity();

    // Body.
    if (_forced) {
        _forced = false;  // the forced pose stands for this frame
    } else if (Transform* target = follow.Get()) {
        Vector3 goal = target->position() + body.followOffset;
        if (!_hasPrevious) {
            _state.rawPosition = goal;
        } else {
            Vector3 p = _state.rawPosition;
            _state.rawPosition = {Damp(p.x, goal.x, body.damping.x, dt), Damp(p.y, goal.y, body.damping.y, dt),
                                  Damp(p.z, goal.z, body.damping.z, dt)};
        }
        // The body does not rotate. It takes the transform's rotation, which the end of this
        // method wrote last frame, so an aim persists when lookAt is cleared.
        _state.rawOrientation = transform().rotation();
    } else {
        _state.rawPosition = transform().position();
        _state.rawOrientation = transform().rotation();
    }
    _hasPrevious = true;
    runExtensions(CameraStage::Body);

    // Aim.
    if (Transform* look = lookAt.Get()) {
        Vector3 dir = look->position() - _state.rawPosition;
        // Skips a target that practically coincides with the camera, as no direction could be
        // derived from it.
        if (glm::length(dir) > 1e-4f) _state.rawOrientation = Quat::LookRotation(dir);
    }
    runExtensions(CameraStage::Aim);

    // Noise.
    if (noise.enabled && noise.amplitudeGain != 0.f) {
        // Accumulating the phase lets the frequency gain change without a jump in the shake.
        _noiseTime += dt * noise.frequency * noise.frequencyGain;
        // Remaps noise from 0..1 to -1..1, so 0.75 becomes 0.5. Each axis passes its own seed and
        // so moves differently.
        auto n = [this](float seed) { return (Mathf::PerlinNoise(_noiseTime, seed) - 0.5f) * 2.f; };
        float g = noise.amplitudeGain;
        _state.positionCorrection = Vector3{n(1.3f) * noise.positionAmplitude.x, n(7.1f) * noise.positionAmplitude.y,
                                            n(13.7f) * noise.positionAmplitude.z} * g;
        _state.orientationCorrection = Quat::Euler(Vector3{n(19.3f) * noise.rotationAmplitude.x,
                                                           n(23.9f) * noise.rotationAmplitude.y,
                                                           n(29.1f) * noise.rotationAmplitude.z} * g);
    }
    runExtensions(CameraStage::Noise);
    // The virtual camera's own transform follows its raw pose, as rigs show it in the scene.
    transform().SetPositionAndRotation(_state.rawPosition, _state.rawOrientation);
}

void CameraBrain::OnLateFrame() {
    float dt = Time::deltaTime();
    VirtualCamera* best = nullptr;
    for (auto& r : Cameras()) {
        VirtualCamera* c = r.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // Highest priority wins; among equals the one enabled last.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->ActivationOrder() > best->ActivationOrder()))
            best = c;
    }
    if (!best) return;
    // Updates the losing cameras too, so their damping is up to date when one of them takes over.
    for (auto& r : Cameras())
        if (VirtualCamera* c = r.Get(); c && c->isActiveAndEnabled()) c->UpdateState(dt);

    if (best != _live.Get()) {
        // Blending needs an earlier output and a previous camera that still exists; otherwise the
        // view cuts.
        if (_hasLast && _live && defaultBlendTime > 0.f) {
            // Starts from the pose last shown, even halfway through another blend, so an
            // interrupted blend does not jump.
            _from = _last;
            _blendTime = defaultBlendTime;
            _blendElapsed = 0.f;
        } else {
            _blendTime = 0.f;
        }
        _live = best;
    }
    CameraState target = best->State();
    CameraState out = target;
    if (IsBlending()) {
        _blendElapsed += dt;
        float t = Mathf::Clamp01(_blendElapsed / _blendTime);
        // With a 0.5 s blend and 0.1 s elapsed, t goes from 0.2 to 0.104.
        t = t * t * (3.f - 2.f * t);  // ease in and out
        out = Blend(_from, target, t);
    }
    transform().SetPositionAndRotation(out.FinalPosition(), out.FinalOrientation());
    if (applyFieldOfView) applyFieldOfView(out.fieldOfView);
    _last = out;
    _hasLast = true;
}

}  // namespace engine
