#pragma once
// Events without an engine: callbacks in subscription order.
//  - Event<Args...>: Subscribe returns a Connection, the way to unsubscribe (lambdas cannot be
//    compared). Raising is safe while subscribers change: it runs over a snapshot, and a
//    callback removed during the raise is not called afterwards.
//  - EventList<Args...>: the list an object's builder binds ("persistent" listeners) plus
//    listeners added at run time; RemoveAllListeners drops only the run-time ones.
//  - SubscriptionBag: a group of connections disposed together.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct SlotBase {
    bool connected = true;
    virtual ~SlotBase() = default;
};
struct EventCoreBase {
    virtual ~EventCoreBase() = default;
    virtual void Remove(SlotBase* slot) = 0;
};
}  // namespace detail

class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCoreBase> core, std::weak_ptr<detail::SlotBase> slot)
        : _core(std::move(core)), _slot(std::move(slot)) {}
    void Disconnect() {
        auto slot = _slot.lock();
        auto core = _core.lock();
        if (slot && core) core->Remove(slot.get());
        _slot.reset();
        _core.reset();
    }
    bool Connected() const {
        auto s = _slot.lock();
        return s && s->connected && !_core.expired();
    }

private:
    std::weak_ptr<detail::EventCoreBase> _core;
    std::weak_ptr<detail::SlotBase> _slot;
};

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() : _core(std::make_shared<Core>()) {}
    // A copied object starts with no subscribers of its own.
    Event(const Event&) : Event() {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    Connection Subscribe(Callback cb) {
        auto slot = std::make_shared<Slot>();
        slot->fn = std::move(cb);
        _core->slots.push_back(slot);
        return Connection(_core, slot);
    }
    void Raise(Args... args) const {
        if (_core->slots.empty()) return;
        auto snapshot = _core->slots;  // subscribers may change while we call them
        auto keep = _core;             // the owner may even be destroyed by a callback
        for (auto& s : snapshot)
            if (s->connected && s->fn) s->fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }
    void Clear() {
        for (auto& s : _core->slots) s->connected = false;
        _core->slots.clear();
    }
    size_t SubscriberCount() const { return _core->slots.size(); }

private:
    struct Slot : detail::SlotBase {
        Callback fn;
    };
    struct Core : detail::EventCoreBase {
        std::vector<std::shared_ptr<Slot>> slots;
        void Remove(detail::SlotBase* s) override {
            s->connected = false;
            for (auto it = slots.begin(); it != slots.end(); ++it)
                if (it->get() == s) {
                    slots.erase(it);
                    break;
                }
        }
    };
    std::shared_ptr<Core> _core;
};

class SubscriptionBag {
public:
    SubscriptionBag() = default;
    SubscriptionBag(const SubscriptionBag&) {}  // copies start empty
    SubscriptionBag& operator=(const SubscriptionBag&) { return *this; }
    ~SubscriptionBag() { Clear(); }
    void Add(Connection c) { _connections.push_back(std::move(c)); }
    SubscriptionBag& operator+=(Connection c) {
        Add(std::move(c));
        return *this;
    }
    void Clear() {
        auto list = std::move(_connections);
        _connections.clear();
        for (auto& c : list) c.Disconnect();
    }
    size_t size() const { return _connections.size(); }

private:
    std::vector<Connection> _connections;
};

template <class... Args>
class EventList {
public:
    using Callback = std::function<void(Args...)>;
    // Bound by the object's builder; survives RemoveAllListeners.
    void AddPersistentListener(Callback cb) { _persistent.push_back(std::move(cb)); }
    Connection AddListener(Callback cb) { return _runtime.Subscribe(std::move(cb)); }
    void RemoveAllListeners() { _runtime.Clear(); }
    void Invoke(Args... args) const {
        auto persistent = _persistent;
        for (auto& cb : persistent)
            if (cb) cb(args...);
        _runtime.Raise(args...);
    }
    size_t PersistentCount() const { return _persistent.size(); }

private:
    std::vector<Callback> _persistent;
    Event<Args...> _runtime;
};

}  // namespace engine
