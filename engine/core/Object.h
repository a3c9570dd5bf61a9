#pragma once
// Object identity and weak references.
//
// Every scene object and component is an Object with an instance id that is never reused in a
// run. Game code holds others through Ref<T>: a handle of (slot, generation) into one table, so
// a reference to a destroyed object reads as empty instead of dangling.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 0;  // 0: free
};
// The table lives for the whole process; generations only ever grow, so a Ref taken under one
// engine never matches an object of a later one.
std::vector<ObjectSlot>& ObjectSlots();

// While Instantiate copies a live object tree, every Ref copied is recorded so that references
// into the copied tree can be pointed at the copies afterwards.
class RefBase;
struct CloneFixups {
    std::vector<RefBase*> refs;
};
extern thread_local CloneFixups* g_cloneFixups;

class RefBase {
public:
    uint32_t slot = 0;
    uint32_t generation = 0;

    RefBase() = default;
    RefBase(const RefBase& o) : slot(o.slot), generation(o.generation) {
        if (g_cloneFixups) g_cloneFixups->refs.push_back(this);
    }
    RefBase& operator=(const RefBase& o) = default;

    Object* Resolve() const {
        if (generation == 0) return nullptr;
        auto& slots = ObjectSlots();
        if (slot >= slots.size()) return nullptr;
        const ObjectSlot& s = slots[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    void Assign(const Object* o);
};
}  // namespace detail

class Object {
public:
    Object();
    Object(const Object&);  // a copy is a new object with its own identity
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    int GetInstanceID() const { return _instanceId; }

private:
    friend class detail::RefBase;
    friend class Engine;
    void Register();
    int _instanceId = 0;
    uint32_t _slot = 0;
    uint32_t _generation = 0;
};

inline void detail::RefBase::Assign(const Object* o) {
    if (!o) {
        slot = generation = 0;
        return;
    }
    slot = o->_slot;
    generation = o->_generation;
}

// A weak handle. `if (ref)` asks "does it still exist"; `ref->` reaches it.
template <class T>
class Ref : public detail::RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Assign(p); }
    Ref(T& p) { Assign(&p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : RefBase(o) {}
    Ref(const Ref&) = default;
    Ref& operator=(const Ref&) = default;
    Ref& operator=(T* p) {
        Assign(p);
        return *this;
    }

    T* Get() const { return static_cast<T*>(static_cast<std::conditional_t<std::is_const_v<T>, const Object*, Object*>>(Resolve())); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Resolve() != nullptr; }
    operator T*() const { return Get(); }

    // Same target (both empty counts as equal).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return Get() == o.Get();
    }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }
};

}  // namespace engine
