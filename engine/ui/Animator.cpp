/*
 * Builds animation states from keyed curves and plays one state at a time on each animator. The
 * builder methods turn key lists into tracks and events; Play picks a state and a start time, and
 * the values are first written by the next Advance. AdvanceAll walks the registry that OnEnable
 * and OnDisable maintain and calls Advance, which moves the time, writes every track through
 * Write, then calls the passed events through FireEvents. Events can call back into the animator,
 * so Play and Stop bump a serial that FireEvents checks before each call.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

std::vector<Ref<Animator>>& Registry() {
    static PerEngine<std::vector<Ref<Animator>>> registry;
    return registry.Get();
}

// One channel's curve through (time, value) keys.
AnimationCurve Channel(const std::vector<std::pair<float, float>>& keys, KeyShape shape) {
    // Smooth keys keep these zero tangents, so the curve is flat at each key and eases between
    // them. The stable sort lets callers list keys in any order, and keys sharing a time keep the
    // order given.
    std::vector<Keyframe> k;
    k.reserve(keys.size());
    for (auto [t, v] : keys) k.push_back({t, v, 0.f, 0.f});
    std::stable_sort(k.begin(), k.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    if (shape == KeyShape::Linear) {
        // Each segment's slope on both of its ends draws it straight.
        for (size_t i = 0; i + 1 < k.size(); ++i) {
            const float dt = k[i + 1].time - k[i].time;
            // Keys at 0 s and 0.2 s with values 0 and 1 give a slope of 5. Two keys at the same
            // time get 0 instead of a division by zero.
            const float slope = dt > 0.f ? (k[i + 1].value - k[i].value) / dt : 0.f;
            k[i].outTangent = slope;
            k[i + 1].inTangent = slope;
        }
    }
    return AnimationCurve(std::move(k));
}

// Picks one float out of each vector key, so x, y and z become separate curves with the same key
// times.
template <class Get>
AnimationCurve ChannelOf(const std::vector<Key<Vector3>>& keys, KeyShape shape, Get get) {
    std::vector<std::pair<float, float>> k;
    for (auto& key : keys) k.emplace_back(key.time, get(key.value));
    return Channel(k, shape);
}

}  // namespace

// ---------------------------------------------------------------- tracks and states

float AnimationTrack::EndTime() const {
    // Reads the last key of each channel, so ready-made curves must have their keys in time order.
    // Empty channels are skipped because they have no last key; a track with no keys ends at 0.
    float end = 0.f;
    for (const AnimationCurve* c : {&x, &y, &z})
        if (c->Length() > 0) end = std::max(end, c->Keys().back().time);
    return end;
}

// An explicit length wins even when keys or events lie beyond it. Otherwise the length is worked
// out anew on each call, so tracks and events added later count at once.
float AnimatorState::Length() const {
    if (length > 0.f) return length;
    float end = 0.f;
    for (auto& t : tracks) end = std::max(end, t.EndTime());
    for (auto& e : events) end = std::max(end, e.time);
    return end;
}

AnimatorState& AnimatorState::Track(std::string path, AnimatedProperty property, AnimationCurve x, AnimationCurve y,
                                    AnimationCurve z) {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = property;
    t.x = std::move(x);
    t.y = std::move(y);
    t.z = std::move(z);
    // A longer track list no longer matches the size of _targets, which makes Target look all
    // paths up again.
    tracks.push_back(std::move(t));
    return *this;
}

namespace {
AnimatorState& VectorTrack(AnimatorState& s, std::string path, AnimatedProperty p, const std::vector<Key<Vector3>>& keys,
                           KeyShape shape) {
    return s.Track(std::move(path), p, ChannelOf(keys, shape, [](const Vector3& v) { return v.x; }),
                   ChannelOf(keys, shape, [](const Vector3& v) { return v.y; }),
                   ChannelOf(keys, shape, [](const Vector3& v) { return v.z; }));
}
AnimatorState& FloatTrack(AnimatorState& s, std::string path, AnimatedProperty p, const std::vector<Key<float>>& keys,
                          KeyShape shape) {
    // Only x gets keys; y and z stay empty curves, which EndTime passes over.
    std::vector<std::pair<float, float>> k;
    for (auto& key : keys) k.emplace_back(key.time, key.value);
    return s.Track(std::move(path), p, Channel(k, shape));
}
}  // namespace

AnimatorState& AnimatorState::LocalPosition(std::string path, const std::vector<Key<Vector3>>& keys, KeyShape shape) {
    return VectorTrack(*this, std::move(path), AnimatedProperty::LocalPosition, keys, shape);
}
AnimatorState& AnimatorState::LocalScale(std::string path, const std::vector<Key<Vector3>>& keys, KeyShape shape) {
    return VectorTrack(*this, std::move(path), AnimatedProperty::LocalScale, keys, shape);
}
AnimatorState& AnimatorState::LocalEulerAngles(std::string path, const std::vector<Key<Vector3>>& keys, KeyShape shape) {
    return VectorTrack(*this, std::move(path), AnimatedProperty::LocalEulerAngles, keys, shape);
}
AnimatorState& AnimatorState::CanvasGroupAlpha(std::string path, const std::vector<Key<float>>& keys, KeyShape shape) {
    return FloatTrack(*this, std::move(path), AnimatedProperty::CanvasGroupAlpha, keys, shape);
}
AnimatorState& AnimatorState::GraphicAlpha(std::string path, const std::vector<Key<float>>& keys, KeyShape shape) {
    return FloatTrack(*this, std::move(path), AnimatedProperty::GraphicAlpha, keys, shape);
}
AnimatorState& AnimatorState::Active(std::string path, const std::vector<Key<bool>>& keys) {
    // A step curve: each key holds until the next.
    constexpr float kStep = std::numeric_limits<float>::infinity();
    // Unlike Channel, this does not sort: the keys go to the curve in the order given.
    std::vector<Keyframe> k;
    for (auto& key : keys) k.push_back({key.time, key.value ? 1.f : 0.f, kStep, kStep});
    return Track(std::move(path), AnimatedProperty::Active, AnimationCurve(std::move(k)));
}

AnimatorState& AnimatorState::Event(float time, std::function<void()> call) {
    AnimationEvent e;
    e.time = time;
    // The wrapper ignores its argument, and hasReceiver stays false, so FireEvents calls it
    // without any receiver check.
    e.call = [call = std::move(call)](Object*) {
        if (call) call();
    };
    events.push_back(std::move(e));
    return *this;
}

// ---------------------------------------------------------------- animator

AnimatorState& Animator::AddState(std::string name, StateEnd end, float length) {
    // Names are not checked for duplicates: Play and FindState stop at the first match, so a later
    // state with the same name is not reached by name.
    AnimatorState& s = _states.emplace_back();
    s.name = std::move(name);
    s.end = end;
    s.length = length;
    return s;
}

AnimatorState* Animator::FindState(std::string_view name) {
    for (auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animator::HasState(std::string_view name) const {
    return std::any_of(_states.begin(), _states.end(), [&](const AnimatorState& s) { return s.name == name; });
}

// A held state that has finished is still current until Stop or another Play, so IsInState stays
// true for it.
const AnimatorState* Animator::currentState() const { return _current >= 0 ? &_states[_current] : nullptr; }

bool Animator::IsInState(std::string_view name) const {
    const AnimatorState* s = currentState();
    return s && s->name == name;
}

float Animator::normalizedTime() const {
    const AnimatorState* s = currentState();
    const float len = s ? s->Length() : 0.f;
    // At 0.15 s of a 0.3 s state this gives 0.5. A state without length counts as complete (1),
    // and no state at all gives 0.
    return len > 0.f ? _time / len : (s ? 1.f : 0.f);
}

void Animator::Play(std::string_view name, float normalizedTime) {
    for (size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].name != name) continue;
        _current = static_cast<int>(i);
        // A start of 0.5 in a 2 s state sets 1 s, and events before that are not fired. Starts
        // past 1 are accepted: the next Advance wraps a loop and ends a hold.
        _time = std::max(normalizedTime, 0.f) * _states[i].Length();
        _fresh = true;
        _finished = false;
        // Bumped even when the same state restarts, so an event that replays its own state also
        // ends the event pass it was called from.
        ++_serial;
        return;
    }
    Log::Warning("the animator on '" + gameObject().name + "' has no state '" + std::string(name) + "'");
}

void Animator::Stop() {
    _current = -1;
    _time = 0.f;
    _finished = false;
    ++_serial;
}

GameObject* Animator::Target(AnimatorState& state, size_t track) {
    // The cache is rebuilt only when the number of tracks changes. An empty reference, from a path
    // not found or a target since destroyed, is looked up again on each write.
    if (state._targets.size() != state.tracks.size()) state._targets.assign(state.tracks.size(), Ref<GameObject>());
    Ref<GameObject>& ref = state._targets[track];
    if (!ref) {
        const std::string& path = state.tracks[track].path;
        Transform* t = path.empty() ? &transform() : transform().Find(path);
        if (t) ref = &t->gameObject();
    }
    return ref.Get();
}

void Animator::Write(AnimatorState& state, float t) {
    for (size_t i = 0; i < state.tracks.size(); ++i) {
        const AnimationTrack& track = state.tracks[i];
        GameObject* go = Target(state, i);
        if (!go) continue;
        Transform& tr = go->transform();
        const Vector3 v{track.x.Evaluate(t), track.y.Evaluate(t), track.z.Evaluate(t)};
        switch (track.property) {
            case AnimatedProperty::LocalPosition:
                if (auto* rt = go->Get<RectTransform>()) {
                    rt->SetAnchoredPosition({v.x, v.y});
                    // Read after the anchored position is set, so x and y are the ones it produced
                    // and only z changes.
                    const Vector3 lp = tr.localPosition();
                    if (lp.z != v.z) tr.SetLocalPosition({lp.x, lp.y, v.z});
                } else {
                    tr.SetLocalPosition(v);
                }
                break;
            case AnimatedProperty::LocalScale: tr.SetLocalScale(v); break;
            case AnimatedProperty::LocalEulerAngles: tr.SetLocalEulerAngles(v); break;
            case AnimatedProperty::CanvasGroupAlpha:
                if (auto* g = go->Get<CanvasGroup>()) g->alpha = v.x;
                break;
            case AnimatedProperty::GraphicAlpha:
                if (auto* g = go->Get<Graphic>()) g->color.a = v.x;
                break;
            case AnimatedProperty::Active:
                // An empty curve leaves activation alone, and SetActive is called only on a real
                // change, not every frame.
                if (track.x.Length() > 0 && go->activeSelf() != (v.x >= 0.5f)) go->SetActive(v.x >= 0.5f);
                break;
        }
    }
}

// `from` lies on the wrapped time line but `to` may run past the length. In a 1 s loop going from
// 0.9 to 1.15, an event at 0.1 is tried at 0.1, which is not after `from`, then at 1.1, which
// fires.
void Animator::FireEvents(const AnimatorState& state, float from, float to, bool inclusive, uint32_t serial) {
    const float len = state.Length();
    const bool loop = state.end == StateEnd::Loop && len > 0.f;
    // Times the events fall on in (from, to] (or [from, to]), on the unwrapped time line.
    std::vector<std::pair<float, size_t>> due;
    for (size_t i = 0; i < state.events.size(); ++i) {
        const float e = state.events[i].time;
        constexpr int kMaxCycles = 64;  // a frame spanning more loops than this is a stall
        for (int k = 0; k < (loop ? kMaxCycles : 1); ++k) {
            const float at = e + static_cast<float>(k) * len;
            if (at > to) break;
            if (at > from || (inclusive && at >= from)) due.emplace_back(at, i);
        }
    }
    // Cycles are gathered event by event, so they need sorting into time order; events at the same
    // time keep the order they were added in.
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // A call may destroy this animator, so the reference is tested before any member is touched.
    Ref<Animator> self(this);
    for (auto& [at, i] : due) {
        // An event may play another state, stop this one, or turn the animator off.
        if (!self || isDestroying() || !isActiveAndEnabled() || _serial != serial) return;
        const AnimationEvent& e = state.events[i];
        Object* receiver = nullptr;
        if (e.hasReceiver) {
            receiver = e.receiver.Get();
            auto* b = dynamic_cast<Behaviour*>(receiver);
            // Only this event is dropped when its receiver is gone; the later ones still fire.
            if (!receiver || (b && b->isDestroying())) continue;
        }
        const auto call = e.call;  // the event list may change under the call
        if (call) call(receiver);
    }
}

void Animator::Advance(float dt) {
    if (_current < 0 || _finished) return;
    AnimatorState& state = _states[_current];
    const float len = state.Length();
    // Negative times and speeds count as 0, so time never runs backwards. At speed 0 an unfinished
    // state is still written on every call.
    const float step = std::max(dt * std::max(speed, 0.f) * std::max(state.speed, 0.f), 0.f);
    const float from = _time;
    const bool inclusive = _fresh;
    _fresh = false;
    float to = from + step;
    float sample = to;
    // A loop without length also ends here, since fmod by zero has no usable result.
    if (state.end == StateEnd::Hold || len <= 0.f) {
        // Frame times summed in floats fall a hair short of an end they should reach.
        constexpr float kEndSnap = 1e-4f;
        if (to >= len - kEndSnap) {
            // Moving `to` as well lets events placed exactly at the end fire: with a length of
            // 0.3, reaching 0.29995 counts as 0.3.
            to = sample = len;
            _finished = true;
        }
    } else {
        // With a length of 1, 1.15 samples at 0.15, while `to` stays unwrapped for FireEvents.
        sample = std::fmod(to, len);
    }
    _time = sample;
    // Time, flags and serial are settled before anything outside can run, so a Play made by an
    // event is not overwritten afterwards. Writing first means events see this frame's values.
    const uint32_t serial = _serial;
    Write(state, sample);
    FireEvents(state, from, to, inclusive, serial);
}

void Animator::AdvanceAll(float deltaTime, float unscaledDeltaTime) {
    // Each entry is checked again on its turn, so one disabled earlier in the pass is skipped; one
    // newly registered during it waits for the next pass.
    const std::vector<Ref<Animator>> animators = Registry();  // events may enable or disable others
    for (const Ref<Animator>& a : animators)
        if (Animator* p = a.Get(); p && p->isActiveAndEnabled() && !p->isDestroying())
            p->Advance(p->unscaledTime ? unscaledDeltaTime : deltaTime);
}

void Animator::OnEnable() {
    Registry().push_back(Ref<Animator>(this));
    // With no default state, _current and _time are as OnDisable left them, so playing resumes
    // where it was.
    if (!defaultState.empty()) Play(defaultState);
}

void Animator::OnDisable() {
    auto& r = Registry();
    // References to destroyed animators are cleared out in the same sweep.
    r.erase(std::remove_if(r.begin(), r.end(), [this](const Ref<Animator>& a) { return !a || a.Get() == this; }),
            r.end());
}

}  // namespace engine
