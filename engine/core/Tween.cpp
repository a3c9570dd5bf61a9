/*
 * Plays tweens from a pooled list and builds the ready-made kinds for transforms. A factory fills
 * a TweenCore whose onStart captures the start value and whose apply writes the value for an eased
 * fraction; TweenManager::Add stores it and returns an index and generation, which the handle
 * looks up on each call. Update advances the live tweens of one kind and ends them through Finish.
 * Finish only marks a tween dead: Compact frees the slots at the end of Update, so callbacks may
 * start or kill tweens while the pass runs.
 */
#include "engine/core/Tween.h"

#include <tweeny/easing.h>

#include <cmath>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
TweenManager& M() { return Engine::Current().tweens(); }

template <class E>
float Run(const E& e, float t) {
    return e.run(t, 0.f, 1.f);
}
}  // namespace

float EaseValue(Ease ease, float t) {
    using namespace tweeny;
    switch (ease) {
        case Ease::Unset: return EaseValue(kDefaultEase, t);
        case Ease::Linear: return t;
        case Ease::InSine: return Run(easing::sinusoidalIn, t);
        case Ease::OutSine: return Run(easing::sinusoidalOut, t);
        case Ease::InOutSine: return Run(easing::sinusoidalInOut, t);
        case Ease::InQuad: return Run(easing::quadraticIn, t);
        case Ease::OutQuad: return Run(easing::quadraticOut, t);
        case Ease::InOutQuad: return Run(easing::quadraticInOut, t);
        case Ease::InCubic: return Run(easing::cubicIn, t);
        case Ease::OutCubic: return Run(easing::cubicOut, t);
        case Ease::InOutCubic: return Run(easing::cubicInOut, t);
        case Ease::InQuart: return Run(easing::quarticIn, t);
        case Ease::OutQuart: return Run(easing::quarticOut, t);
        case Ease::InOutQuart: return Run(easing::quarticInOut, t);
        case Ease::InQuint: return Run(easing::quinticIn, t);
        case Ease::OutQuint: return Run(easing::quinticOut, t);
        case Ease::InOutQuint: return Run(easing::quinticInOut, t);
        // The bare exponential never reaches zero (2^-10 is about 0.001 at t = 0), so these three
        // curves pin the ends that would fall short.
        case Ease::InExpo: return t <= 0.f ? 0.f : Run(easing::exponentialIn, t);
        case Ease::OutExpo: return t >= 1.f ? 1.f : Run(easing::exponentialOut, t);
        case Ease::InOutExpo: return t <= 0.f ? 0.f : (t >= 1.f ? 1.f : Run(easing::exponentialInOut, t));
        case Ease::InCirc: return Run(easing::circularIn, t);
        case Ease::OutCirc: return Run(easing::circularOut, t);
        case Ease::InOutCirc: return Run(easing::circularInOut, t);
        case Ease::InElastic: return Run(easing::elasticIn, t);
        case Ease::OutElastic: return Run(easing::elasticOut, t);
        case Ease::InOutElastic: return Run(easing::elasticInOut, t);
        case Ease::InBack: return Run(easing::backIn, t);
        case Ease::OutBack: return Run(easing::backOut, t);
        case Ease::InOutBack: return Run(easing::backInOut, t);
        case Ease::InBounce: return Run(easing::bounceIn, t);
        case Ease::OutBounce: return Run(easing::bounceOut, t);
        case Ease::InOutBounce: return Run(easing::bounceInOut, t);
    }
    return t;
}

// ---------------------------------------------------------------- handle

TweenCore* Tween::Core() const {
    // A handle may outlive the engine or be default-made; the manager starts counting generations
    // at 1, so 0 marks an empty handle. A null here turns the setters and Kill into no-ops.
    if (!Engine::HasCurrent() || _generation == 0) return nullptr;
    return M().Find(_index, _generation);
}

Tween Tween::Create(std::unique_ptr<TweenCore> core) { return M().Add(std::move(core)); }

Tween& Tween::SetEase(Ease ease) {
    if (auto* c = Core()) {
        c->ease = ease;
        // Update prefers a custom curve, so one left here would hide the new ease.
        c->customEase = nullptr;
    }
    return *this;
}
Tween& Tween::SetEase(std::function<float(float)> curve) {
    if (auto* c = Core()) c->customEase = std::move(curve);
    return *this;
}
Tween& Tween::SetEase(const AnimationCurve& curve) {
    return SetEase(std::function<float(float)>([curve](float t) { return curve.Evaluate(t); }));
}
Tween& Tween::SetLoops(int loops, Loop type) {
    if (auto* c = Core()) {
        // Zero would count as finished at once and leave loopIndex at -1 in Update, so it means
        // one play. Negative values loop without end.
        c->loops = loops == 0 ? 1 : loops;
        c->loopType = type;
    }
    return *this;
}
Tween& Tween::SetDelay(float s) {
    if (auto* c = Core()) c->delay = std::max(0.f, s);
    return *this;
}
Tween& Tween::SetUpdate(TweenUpdate kind) {
    if (auto* c = Core()) c->update = kind;
    return *this;
}
Tween& Tween::SetTarget(const Object* target) {
    if (auto* c = Core()) {
        // Tells a tween that has no target from one whose target is gone; both would resolve to
        // null.
        c->hasTarget = target != nullptr;
        c->target.Assign(target);
        c->targetId = target ? target->GetInstanceID() : 0;
        // A tween stops as soon as its target's object is being destroyed, not a frame later.
        const GameObject* go = dynamic_cast<const GameObject*>(target);
        // For a component, watch the object it sits on. For other kinds of target go stays null,
        // and only the target itself is watched.
        if (auto* comp = dynamic_cast<const Component*>(target)) go = &comp->gameObject();
        c->targetObject.Assign(go);
    }
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> cb) {
    if (auto* c = Core()) c->onUpdate = std::move(cb);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> cb) {
    if (auto* c = Core()) c->onComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> cb) {
    if (auto* c = Core()) c->onStepComplete = std::move(cb);
    return *this;
}
void Tween::Kill(bool complete) {
    if (auto* c = Core()) M().Finish(*c, complete);
}
bool Tween::IsActive() const { return Core() != nullptr; }
float Tween::Duration() const {
    auto* c = Core();
    return c ? c->duration : 0.f;
}
float Tween::Elapsed() const {
    auto* c = Core();
    return c ? std::max(0.f, c->elapsed - c->delay) : 0.f;
}
int Tween::KillTweensOf(const Object& target, bool complete) { return M().KillTweensOf(target.GetInstanceID(), complete); }
int Tween::ActiveCount() { return M().ActiveCount(); }

// ---------------------------------------------------------------- kinds

namespace {
template <class T>
Tween OnTransform(Transform& t, T (*get)(Transform&), void (*set)(Transform&, const T&), const T& end, float duration) {
    // The closures hold a Ref because the tween outlives this call. Passing &t as the target lets
    // Update drop the tween once the transform is gone, before it calls apply.
    Ref<Transform> ref(&t);
    return Tween::To<T>([ref, get] { return get(*ref); }, [ref, set](const T& v) { set(*ref, v); }, end, duration, &t);
}

// A damped swing that starts and ends at zero: `vibrato` swings, the back-swings scaled by
// elasticity, the amplitude falling linearly to nothing.
float PunchShape(float t, int vibrato, float elasticity) {
    if (t <= 0.f || t >= 1.f) return 0.f;
    // Each swing is a half sine wave. With vibrato 2 and elasticity 0.5, t = 0.25 gives 1 * 0.75 =
    // 0.75, and t = 0.75 gives -1 * 0.5 * 0.25 = -0.125.
    float s = std::sin(t * Mathf::PI * static_cast<float>(std::max(1, vibrato)));
    if (s < 0.f) s *= Mathf::Clamp01(elasticity);
    return s * (1.f - t);
}

// The argument what picks the channel: 0 rotation, 1 scale, otherwise position. apply gets the raw
// time fraction and PunchShape does the shaping, so an enum ease has no effect here, while a
// custom curve still bends the time.
Tween Punch(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity, int what) {
    auto core = std::make_unique<TweenCore>();
    core->duration = duration;
    core->rawTime = true;
    core->ease = Ease::Linear;
    Ref<Transform> ref(&t);
    // Shared, since onStart writes what apply reads later and each closure holds its own captures.
    // The pose is taken when the tween starts, so after a delay it is the pose of that moment.
    auto start = std::make_shared<std::pair<Vector3, Quaternion>>();
    core->onStart = [ref, start, what] {
        start->first = what == 1 ? ref->localScale() : ref->localPosition();
        start->second = ref->localRotation();
    };
    core->apply = [ref, start, punch, vibrato, elasticity, what](float e, int exact) {
        if (exact >= 0) {  // the very start or end: exactly where it began
            if (what == 0)
                ref->SetLocalRotation(start->second);
            else if (what == 1)
                ref->SetLocalScale(start->first);
            else
                ref->SetLocalPosition(start->first);
            return;
        }
        float k = PunchShape(e, vibrato, elasticity);
        switch (what) {
            case 0: ref->SetLocalRotation(start->second * Quat::Euler(punch * k)); break;
            case 1: ref->SetLocalScale(start->first + punch * k); break;
            default: ref->SetLocalPosition(start->first + punch * k); break;
        }
    };
    return Tween::Create(std::move(core)).SetTarget(&t);
}

Tween RotateEuler(Transform& t, const Vector3& endEuler, float duration, RotateMode mode, bool local) {
    Ref<Transform> ref(&t);
    // A quaternion can't tell a full turn from none, so this mode takes the short arc.
    if (mode == RotateMode::Fast) {
        Quaternion end = Quat::Euler(endEuler);
        return local ? Tween::LocalRotate(t, end, duration) : Tween::Rotate(t, end, duration);
    }
    // Through every degree: interpolate the Euler angles themselves.
    auto core = std::make_unique<TweenCore>();
    core->duration = duration;
    auto from = std::make_shared<Vector3>();
    auto base = std::make_shared<Quaternion>();
    core->onStart = [ref, from, base, local] {
        *from = local ? ref->localEulerAngles() : ref->eulerAngles();
        *base = local ? ref->localRotation() : ref->rotation();
    };
    core->apply = [ref, from, base, endEuler, mode, local](float e, int exact) {
        Quaternion q;
        // Turns by endEuler from the start pose, about the object's own axes even in the world
        // variant, as the turn multiplies on the right. An angle of 720 at k = 0.25 is a half
        // turn.
        if (mode == RotateMode::LocalAxisAdd) {
            float k = exact == 1 ? 1.f : (exact == 0 ? 0.f : e);
            q = *base * Quat::Euler(endEuler * k);
        } else {
            // From y = 90 to an end of 450, half way is 270, so the full turn is played.
            Vector3 v = exact == 1 ? endEuler : (exact == 0 ? *from : *from + (endEuler - *from) * e);
            q = Quat::Euler(v);
        }
        if (local)
            ref->SetLocalRotation(q);
        else
            ref->SetRotation(q);
    };
    return Tween::Create(std::move(core)).SetTarget(&t);
}
}  // namespace

Tween Tween::Move(Transform& t, const Vector3& end, float d) {
    return OnTransform<Vector3>(t, [](Transform& x) { return x.position(); }, [](Transform& x, const Vector3& v) { x.SetPosition(v); }, end, d);
}
Tween Tween::LocalMove(Transform& t, const Vector3& end, float d) {
    return OnTransform<Vector3>(t, [](Transform& x) { return x.localPosition(); }, [](Transform& x, const Vector3& v) { x.SetLocalPosition(v); }, end, d);
}
Tween Tween::MoveY(Transform& t, float end, float d) {
    return OnTransform<float>(
        t, [](Transform& x) { return x.position().y; },
        [](Transform& x, const float& y) {
            // Reads x and z afresh on each update, so only y is driven and other movement on those
            // axes is kept.
            Vector3 p = x.position();
            x.SetPosition({p.x, y, p.z});
        },
        end, d);
}
Tween Tween::LocalMoveY(Transform& t, float end, float d) {
    return OnTransform<float>(
        t, [](Transform& x) { return x.localPosition().y; },
        [](Transform& x, const float& y) {
            Vector3 p = x.localPosition();
            x.SetLocalPosition({p.x, y, p.z});
        },
        end, d);
}
Tween Tween::Rotate(Transform& t, const Quaternion& end, float d) {
    return OnTransform<Quaternion>(t, [](Transform& x) { return x.rotation(); }, [](Transform& x, const Quaternion& q) { x.SetRotation(q); }, end, d);
}
Tween Tween::LocalRotate(Transform& t, const Quaternion& end, float d) {
    return OnTransform<Quaternion>(t, [](Transform& x) { return x.localRotation(); }, [](Transform& x, const Quaternion& q) { x.SetLocalRotation(q); }, end, d);
}
Tween Tween::Rotate(Transform& t, const Vector3& e, float d, RotateMode mode) { return RotateEuler(t, e, d, mode, false); }
Tween Tween::LocalRotate(Transform& t, const Vector3& e, float d, RotateMode mode) { return RotateEuler(t, e, d, mode, true); }
Tween Tween::Scale(Transform& t, const Vector3& end, float d) {
    return OnTransform<Vector3>(t, [](Transform& x) { return x.localScale(); }, [](Transform& x, const Vector3& v) { x.SetLocalScale(v); }, end, d);
}
Tween Tween::PunchRotation(Transform& t, const Vector3& p, float d, int vib, float el) { return Punch(t, p, d, vib, el, 0); }
Tween Tween::PunchScale(Transform& t, const Vector3& p, float d, int vib, float el) { return Punch(t, p, d, vib, el, 1); }
Tween Tween::PunchPosition(Transform& t, const Vector3& p, float d, int vib, float el) { return Punch(t, p, d, vib, el, 2); }

Tween Tween::DelayedCall(float delay, std::function<void()> callback, Behaviour* owner) {
    auto core = std::make_unique<TweenCore>();
    // The delay is played as the duration: there is no apply, so nothing is written, and Finish
    // calls back when the time is up.
    core->duration = std::max(0.f, delay);
    core->ease = Ease::Linear;
    core->onComplete = std::move(callback);
    if (owner) {
        core->owner = owner;
        core->ownerRef.Assign(owner);
        core->ownerEpoch = owner->RoutineEpoch();
    } else {
        core->sceneOwned = true;
    }
    return Create(std::move(core));
}

// ---------------------------------------------------------------- manager

namespace {
bool TargetDestroying(const TweenCore& c) {
    auto* go = static_cast<const GameObject*>(c.targetObject.Resolve());
    return go && go->IsDestroying();
}
}  // namespace

TweenManager::~TweenManager() = default;

Tween TweenManager::Add(std::unique_ptr<TweenCore> core) {
    uint32_t index;
    // Compact takes an index out of _order as it frees the slot, so a reused index doesn't stand
    // there twice.
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
        _pool[index] = std::move(core);
    } else {
        index = static_cast<uint32_t>(_pool.size());
        _pool.push_back(std::move(core));
    }
    TweenCore& c = *_pool[index];
    // A fresh generation makes old handles to a reused slot fail in Find.
    c.generation = _nextGeneration++;
    c.alive = true;
    _order.push_back(index);
    ++_live;
    return Tween(index, c.generation);
}

TweenCore* TweenManager::Find(uint32_t index, uint32_t generation) const {
    if (index >= _pool.size() || !_pool[index]) return nullptr;
    TweenCore* c = _pool[index].get();
    return c->alive && c->generation == generation ? c : nullptr;
}

// Marks the tween dead before calling back, so a Kill from its own callback finds nothing and
// can't complete it twice. The core lives on until Compact, so the running function isn't
// destroyed under itself.
void TweenManager::Finish(TweenCore& c, bool complete) {
    if (!c.alive) return;
    c.alive = false;
    --_live;
    _needsCompact = true;
    if (complete) {
        // Completed before it began, say by Kill(true) during the delay: apply may still need the
        // start value, as yoyo and punches do.
        if (!c.started && c.onStart) c.onStart();
        if (c.apply) {
            // With yoyo every second play runs backwards: 2 loops end at the start, 3 at the end.
            // An endless tween jumps to the end value.
            bool backAtStart = c.loopType == Loop::Yoyo && c.loops > 0 && c.loops % 2 == 0;
            c.apply(backAtStart ? 0.f : 1.f, backAtStart ? 0 : 1);
        }
        if (c.onComplete) c.onComplete();
    }
}

void TweenManager::Update(TweenUpdate kind, float dt) {
    const size_t n = _order.size();  // tweens made during this pass start at the next one
    for (size_t i = 0; i < n; ++i) {
        // Callbacks may grow _order and _pool, hence the loop by index; c stays valid because the
        // pool holds pointers to the cores.
        TweenCore& c = *_pool[_order[i]];
        if (!c.alive || c.update != kind) continue;
        if (c.hasTarget && (!c.target.Resolve() || TargetDestroying(c))) {  // its target is gone: die quietly
            Finish(c, false);
            continue;
        }
        // ownerRef is tested first, because the raw owner pointer may be used only while it
        // resolves.
        if (c.owner && (!c.ownerRef.Resolve() || c.owner->RoutineEpoch() != c.ownerEpoch || c.owner->isDestroying())) {
            Finish(c, false);
            continue;
        }
        c.elapsed += dt;
        if (c.elapsed < c.delay) continue;
        if (!c.started) {
            c.started = true;
            if (c.onStart) c.onStart();
        }
        // Time beyond the delay is played at once: a delay of 0.1 and a first dt of 0.25 start at
        // t = 0.15.
        float t = c.elapsed - c.delay;
        bool finished;
        int loopIndex;
        float local;
        // Keeps the division below away from zero and finishes on the first update past the delay,
        // even when endless; max holds loopIndex at 0 for loops = -1.
        if (c.duration <= 0.f) {
            finished = true;
            loopIndex = std::max(0, c.loops - 1);
            local = 1.f;
        } else {
            // With duration 0.5, t = 0.7 is loop 1 at local 0.4, which yoyo turns into 0.6 below.
            // With 3 loops, t = 1.6 gives index 3: finished, and loopIndex goes back to 2.
            loopIndex = static_cast<int>(std::floor(t / c.duration));
            finished = c.loops >= 0 && loopIndex >= c.loops;
            local = finished ? 1.f : (t - static_cast<float>(loopIndex) * c.duration) / c.duration;
            if (finished) loopIndex = c.loops - 1;
        }
        // A long frame may end several loops, and each one counted here gets its callback. A
        // callback may kill the tween, so alive is tested on every turn and again afterwards.
        while (c.loopsDone < loopIndex && c.alive) {  // loops that ended since the last update
            ++c.loopsDone;
            if (c.onStepComplete) c.onStepComplete();
        }
        if (!c.alive) continue;
        if (finished) {
            Finish(c, true);
            continue;
        }
        float pos = (c.loopType == Loop::Yoyo && (loopIndex % 2) == 1) ? 1.f - local : local;
        // A custom curve wins over rawTime, and rawTime over the enum ease.
        float eased = c.customEase ? c.customEase(pos) : (c.rawTime ? pos : EaseValue(c.ease, pos));
        if (c.apply) c.apply(eased, -1);
        if (c.alive && c.onUpdate) c.onUpdate();
    }
    if (_needsCompact) Compact();
}

// Closes the gaps in place and keeps creation order: w never passes the read position, so no
// unread entry is overwritten.
void TweenManager::Compact() {
    size_t w = 0;
    for (uint32_t idx : _order) {
        if (_pool[idx]->alive) {
            _order[w++] = idx;
        } else {
            _pool[idx].reset();
            _free.push_back(idx);
        }
    }
    _order.resize(w);
    _needsCompact = false;
}

void TweenManager::KillSceneOwned() {
    // Finish without completion calls nothing back, so _order can't grow under this range loop.
    for (uint32_t idx : _order)
        if (_pool[idx]->alive && _pool[idx]->sceneOwned) Finish(*_pool[idx], false);
}

int TweenManager::KillTweensOf(int targetId, bool complete) {
    int n = 0;
    // Fixed before the loop, since completions may add tweens, and those are left running. The
    // dead slots wait for the next Update to be compacted.
    const size_t count = _order.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore& c = *_pool[_order[i]];
        if (c.alive && c.hasTarget && c.targetId == targetId) {
            Finish(c, complete);
            ++n;
        }
    }
    return n;
}

}  // namespace engine
