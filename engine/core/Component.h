#pragma once
// Components and behaviours: what sits on a GameObject.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct PointerEvent;
class StateDigest;
class Routine;
class RoutineHandle;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o) {}  // a copy belongs to no object until added
    Component& operator=(const Component&) { return *this; }
    ~Component() override = default;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const { return *_transform; }

    // Shortcuts for the same lookups on this component's object.
    template <class T>
    T* Get() const;
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetInParent(bool includeInactive = false) const;

    // Adds to the run's state hash what this component shows or does that its object's
    // transform does not (a camera's lens, a particle system's particles, an image's fill).
    // Runs once, when the hash is asked for; adds nothing by default.
    virtual void DigestState(StateDigest&) const {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* _gameObject = nullptr;
    Transform* _transform = nullptr;  // the object's, cached: transform() is on every hot path
    // Copies a component of the dynamic type for Instantiate of a live object; set by Add<T>.
    std::unique_ptr<Component> (*_cloner)(const Component&) = nullptr;
};

// Behaviours are components with the lifecycle hooks. Every hook is optional; a hook left at
// its default is noted the first time it runs and is never dispatched again.
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), _enabled(o._enabled) {}
    Behaviour& operator=(const Behaviour&) { return *this; }
    ~Behaviour() override;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Active in the hierarchy, enabled, and past OnEnable.
    bool isActiveAndEnabled() const { return (_state & kLive) != 0; }
    // Destroy was called on it or its object; it still answers until the end of the frame.
    bool isDestroying() const { return (_state & kDestroying) != 0; }

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    // A hook left at its default stops being dispatched after its first call. So an override
    // must never call Behaviour::OnFrame (or the other two) itself.
    virtual void OnPhysicsStep() { OptOut(kWantsPhysicsStep); }
    virtual void OnFrame() { OptOut(kWantsFrame); }
    virtual void OnLateFrame() { OptOut(kWantsLateFrame); }
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}

    // Timed routines belong to the behaviour: they stop when its object is deactivated or
    // destroyed, or when StopAllRoutines is called. A routine runs synchronously up to its
    // first co_await inside this call.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();
    uint32_t RoutineEpoch() const { return _routineEpoch; }

private:
    friend class Engine;
    friend class GameObject;
    void OptOut(uint32_t hookBit);
    enum : uint32_t {
        kCreated = 1u << 0,           // OnCreate has run
        kLive = 1u << 1,              // OnEnable has run, OnDisable not since
        kStarted = 1u << 2,           // OnFirstFrame has run
        kQueuedFirstFrame = 1u << 3,  // waiting in the first-frame queue
        kDestroying = 1u << 4,        // Destroy was called; hooks no longer run
        kWantsPhysicsStep = 1u << 5,
        kWantsFrame = 1u << 6,
        kWantsLateFrame = 1u << 7,
    };
    bool _enabled = true;
    uint32_t _state = kWantsPhysicsStep | kWantsFrame | kWantsLateFrame;
    uint32_t _routineEpoch = 0;
    uint32_t _order = 0;  // index in the engine's creation-ordered list
};

}  // namespace engine
