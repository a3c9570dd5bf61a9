#pragma once
// Animator: named states made of keyed property tracks (local position, scale, turn, canvas
// group or graphic alpha, activation of objects) over time, and animation events that call a
// behaviour's operation at a time. Play(name) starts a state from its beginning; the states
// advance in the animate phase of the frame (after routines and tweens), at the animator's
// speed times the state's, and either hold their end or loop.
//
//   auto& anim = popup.Add<Animator>();
//   anim.AddState("Open")
//       .Active("Panel", {{0.f, true}})
//       .LocalScale("Panel", {{0.f, Vector3{0.6f}}, {0.2f, Vector3{1.08f}}, {0.3f, Vector3{1.f}}}, KeyShape::Smooth)
//       .CanvasGroupAlpha("", {{0.f, 0.f}, {0.15f, 1.f}})
//       .Event(0.3f, trigger, &AnimationTriggerProvider::OnCompleted);
//   anim.Play("Open");
//
// Track paths are names below the animator's object ("Panel/Title"; "" for the object
// itself). On an element with a RectTransform, local position means its anchored position
// (where it sits from its anchors), plus the transform's z. A state that holds writes its end
// values once when it gets there and then leaves the properties alone, so tweens and code can
// take over; a looping state writes every frame.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;

enum class AnimatedProperty { LocalPosition, LocalScale, LocalEulerAngles, CanvasGroupAlpha, GraphicAlpha, Active };
// Between keys: a straight line, or easing out of one key and into the next.
enum class KeyShape { Linear, Smooth };
enum class StateEnd { Hold, Loop };

template <class T>
struct Key {
    float time = 0.f;
    T value{};
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    // One curve per channel: x, y, z for vectors, x alone for alphas and activation (a step
    // curve of 0 and 1).
    AnimationCurve x, y, z;
    float EndTime() const;
};

struct AnimationEvent {
    float time = 0.f;
    // The behaviour whose operation is called; once it is destroyed the event is skipped. A
    // copied animator calls the copy of a receiver inside the copied tree.
    Ref<Object> receiver;
    bool hasReceiver = false;
    std::function<void(Object* receiver)> call;
};

class AnimatorState {
public:
    std::string name;
    StateEnd end = StateEnd::Hold;
    float length = 0.f;  // seconds; 0: up to its last key or event
    float speed = 1.f;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    float Length() const;

    AnimatorState& LocalPosition(std::string path, const std::vector<Key<Vector3>>& keys, KeyShape shape = KeyShape::Linear);
    AnimatorState& LocalScale(std::string path, const std::vector<Key<Vector3>>& keys, KeyShape shape = KeyShape::Linear);
    AnimatorState& LocalEulerAngles(std::string path, const std::vector<Key<Vector3>>& keys,
                                    KeyShape shape = KeyShape::Linear);
    AnimatorState& CanvasGroupAlpha(std::string path, const std::vector<Key<float>>& keys, KeyShape shape = KeyShape::Linear);
    AnimatorState& GraphicAlpha(std::string path, const std::vector<Key<float>>& keys, KeyShape shape = KeyShape::Linear);
    AnimatorState& Active(std::string path, const std::vector<Key<bool>>& keys);
    // Any property from ready-made curves (y and z only for vectors).
    AnimatorState& Track(std::string path, AnimatedProperty property, AnimationCurve x, AnimationCurve y = {},
                         AnimationCurve z = {});

    // Calls `call` when the state passes `time`.
    AnimatorState& Event(float time, std::function<void()> call);
    // Calls `receiver.*operation()` when the state passes `time`, while the receiver exists.
    template <class B>
    AnimatorState& Event(float time, B& receiver, void (B::*operation)()) {
        AnimationEvent e;
        e.time = time;
        e.receiver = Ref<Object>(static_cast<Object*>(&receiver));
        e.hasReceiver = true;
        e.call = [operation](Object* o) { (static_cast<B*>(o)->*operation)(); };
        events.push_back(std::move(e));
        return *this;
    }

private:
    friend class Animator;
    std::vector<Ref<GameObject>> _targets;  // resolved track targets, by track
};

class Animator : public Behaviour {
public:
    float speed = 1.f;  // 0 pauses; negative speeds count as 0
    bool unscaledTime = false;
    // Played from its start each time the animator is enabled; empty: keep what was playing.
    std::string defaultState;

    // States keep their address while more are added.
    AnimatorState& AddState(std::string name, StateEnd end = StateEnd::Hold, float length = 0.f);
    AnimatorState* FindState(std::string_view name);
    bool HasState(std::string_view name) const;

    // Starts a state at a fraction of its length (from its start by default), even when it is
    // already playing. An unknown name is logged and changes nothing.
    void Play(std::string_view name, float normalizedTime = 0.f);
    // Stops playing; the properties keep the values they have.
    void Stop();

    const AnimatorState* currentState() const;
    bool IsInState(std::string_view name) const;
    float stateTime() const { return _time; }
    float normalizedTime() const;
    // A state runs (it loops, or it holds and has not reached its end yet).
    bool isPlaying() const { return _current >= 0 && !_finished; }

    // Moves the current state on by `dt` seconds (times the speeds), writes its values and
    // fires the events it passed. The interface module calls it for every enabled animator.
    void Advance(float dt);
    // Advances every enabled animator by the frame's time (scaled or not, as each asks).
    static void AdvanceAll(float deltaTime, float unscaledDeltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Write(AnimatorState& state, float t);
    void FireEvents(const AnimatorState& state, float from, float to, bool inclusive, uint32_t serial);
    GameObject* Target(AnimatorState& state, size_t track);

    std::deque<AnimatorState> _states;
    int _current = -1;
    float _time = 0.f;
    bool _fresh = false;     // started since the last advance: events at the start time fire too
    bool _finished = false;  // a holding state reached its end
    uint32_t _serial = 0;    // bumped by Play and Stop, to notice an event changing the state
};

}  // namespace engine
