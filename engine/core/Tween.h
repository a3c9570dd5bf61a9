#pragma once
// Tweens: a value driven from its current state to an end over a duration, with an ease,
// loops, a delay, per-update and completion callbacks, updated every frame or every physics
// step. Tween::Move(transform, end, 0.5f).SetEase(Ease::OutBack).OnComplete(...).
//
// A tween with a target dies with its target, without calling back. Tweens update in the
// order they were made, so of two tweens on one value the newer one has the last word.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;
class Behaviour;
class GameObject;
class Component;
class AnimationCurve;

enum class Ease {
    Unset,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};
// The eased fraction for a time fraction in [0, 1]; Unset is the default ease (OutQuad).
float EaseValue(Ease ease, float t);
inline constexpr Ease kDefaultEase = Ease::OutQuad;

enum class Loop { Restart, Yoyo };
enum class TweenUpdate { Frame, Physics };
enum class RotateMode { Fast, FastBeyond360, LocalAxisAdd };

class TweenManager;
struct TweenCore;

class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetEase(std::function<float(float)> curve);
    Tween& SetEase(const AnimationCurve& curve);
    // loops: how many times it plays (-1: for ever).
    Tween& SetLoops(int loops, Loop type = Loop::Restart);
    Tween& SetDelay(float seconds);
    Tween& SetUpdate(TweenUpdate kind);
    Tween& SetTarget(const Object* target);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);

    // Stops it; with complete, it first jumps to its end and calls its completion.
    void Kill(bool complete = false);
    bool IsActive() const;
    float Duration() const;
    float Elapsed() const;  // time since start, delay excluded

    // ---- the kinds ----
    template <class T>
    static Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration,
                    const Object* target = nullptr);

    static Tween Move(Transform& t, const Vector3& end, float duration);
    static Tween LocalMove(Transform& t, const Vector3& end, float duration);
    static Tween MoveY(Transform& t, float end, float duration);
    static Tween LocalMoveY(Transform& t, float end, float duration);
    // Euler end angles; Fast takes the shortest way, FastBeyond360 turns through every degree
    // between the current and the end angles, LocalAxisAdd turns by the angles given.
    static Tween Rotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween Rotate(Transform& t, const Quaternion& end, float duration);
    static Tween LocalRotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& t, const Quaternion& end, float duration);
    static Tween Scale(Transform& t, const Vector3& end, float duration);
    static Tween Scale(Transform& t, float end, float duration) { return Scale(t, Vector3{end}, duration); }
    // Swings by `punch` and back `vibrato` times, damped; ends exactly at the start value.
    static Tween PunchRotation(Transform& t, const Vector3& punchEuler, float duration, int vibrato = 10, float elasticity = 1.f);
    static Tween PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1.f);
    static Tween PunchPosition(Transform& t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1.f);
    // Calls back after `delay`. With an owner it stops like the owner's routines do; without,
    // it belongs to the scene and outlives whoever started it (until the scene is switched).
    static Tween DelayedCall(float delay, std::function<void()> callback, Behaviour* owner = nullptr);

    static int KillTweensOf(const Object& target, bool complete = false);
    static int ActiveCount();

    // For tween kinds built outside this file (interface alphas, fills, field of view).
    static Tween Create(std::unique_ptr<TweenCore> core);

private:
    friend class TweenManager;
    Tween(uint32_t index, uint32_t generation) : _index(index), _generation(generation) {}
    TweenCore* Core() const;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

struct TweenCore {
    uint32_t generation = 0;
    bool alive = false;
    bool started = false;
    float duration = 0.f, delay = 0.f, elapsed = 0.f;
    int loops = 1, loopsDone = 0;
    Loop loopType = Loop::Restart;
    Ease ease = Ease::Unset;
    std::function<float(float)> customEase;
    TweenUpdate update = TweenUpdate::Frame;
    bool hasTarget = false;
    detail::RefBase target;
    int targetId = 0;
    detail::RefBase targetObject;  // the GameObject the target sits on
    bool sceneOwned = false;
    Behaviour* owner = nullptr;
    detail::RefBase ownerRef;
    uint32_t ownerEpoch = 0;
    std::function<void()> onStart;  // captures the start value
    // eased fraction; `exact` is 1 at the very end, 0 back at the start, -1 in between
    std::function<void(float eased, int exact)> apply;
    std::function<void()> onUpdate, onComplete, onStepComplete;
    // For punches: the ease is part of the shape, applied to the raw time fraction.
    bool rawTime = false;
};

class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();
    void Update(TweenUpdate kind, float dt);
    void KillSceneOwned();
    int KillTweensOf(int targetId, bool complete);
    int ActiveCount() const { return static_cast<int>(_live); }

private:
    friend class Tween;
    Tween Add(std::unique_ptr<TweenCore> core);
    TweenCore* Find(uint32_t index, uint32_t generation) const;
    void Finish(TweenCore& c, bool complete);
    void Compact();
    std::vector<std::unique_ptr<TweenCore>> _pool;
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _order;  // live tweens in creation order
    size_t _live = 0;
    bool _needsCompact = false;
    uint32_t _nextGeneration = 1;
};

// ---- template definitions ----
namespace detail {
template <class T>
T TweenLerp(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}
template <>
inline Quaternion TweenLerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, t));
}
template <>
inline Color TweenLerp(const Color& a, const Color& b, float t) {
    return Color::LerpUnclamped(a, b, t);
}
}  // namespace detail

template <class T>
Tween Tween::To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration,
                const Object* target) {
    auto core = std::make_unique<TweenCore>();
    core->duration = duration;
    auto from = std::make_shared<T>();
    core->onStart = [getter, from] { *from = getter(); };
    core->apply = [setter, from, end](float e, int exact) {
        if (exact == 1)
            setter(end);
        else if (exact == 0)
            setter(*from);
        else
            setter(detail::TweenLerp(*from, end, e));
    };
    Tween t = Create(std::move(core));
    if (target) t.SetTarget(target);
    return t;
}

}  // namespace engine
