#pragma once
// Observable values: notify only on change; a new subscriber hears the current value at once.
// Derive(fn) gives a read-only observable computed from another. Watch() polls a getter once
// a frame on a behaviour and reports changes (for values that are not observable themselves).
#include <functional>
#include <memory>

#include "engine/core/Event.h"

namespace engine {

template <class T>
class ReadOnlyObservable {
public:
    virtual ~ReadOnlyObservable() = default;
    virtual const T& Value() const = 0;
    // The callback runs at once with the current value, then on every change.
    virtual Connection Subscribe(std::function<void(const T&)> cb) = 0;
    // Only later changes.
    virtual Connection SubscribeChanges(std::function<void(const T&)> cb) = 0;
};

template <class T>
class Derived;

template <class T>
class Observable : public ReadOnlyObservable<T> {
public:
    Observable() = default;
    explicit Observable(T initial) : _value(std::move(initial)) {}
    Observable(const Observable& o) : _value(o._value) {}  // copies start without subscribers
    Observable& operator=(const Observable& o) {
        SetValue(o._value);
        return *this;
    }

    const T& Value() const override { return _value; }
    void SetValue(const T& v) {
        if (_value == v) return;
        _value = v;
        T copy = _value;  // a subscriber may set it again
        _changed.Raise(copy);
    }
    Observable& operator=(const T& v) {
        SetValue(v);
        return *this;
    }
    Connection Subscribe(std::function<void(const T&)> cb) override {
        auto c = _changed.Subscribe(cb);
        cb(_value);
        return c;
    }
    Connection SubscribeChanges(std::function<void(const T&)> cb) override { return _changed.Subscribe(std::move(cb)); }

    template <class U>
    Derived<U> Derive(std::function<U(const T&)> fn);

private:
    T _value{};
    Event<const T&> _changed;
};

// A read-only observable computed from a source; it follows the source while it lives.
template <class T>
class Derived : public ReadOnlyObservable<T> {
public:
    Derived() : _inner(std::make_shared<Observable<T>>()) {}
    const T& Value() const override { return _inner->Value(); }
    Connection Subscribe(std::function<void(const T&)> cb) override { return _inner->Subscribe(std::move(cb)); }
    Connection SubscribeChanges(std::function<void(const T&)> cb) override {
        return _inner->SubscribeChanges(std::move(cb));
    }

private:
    template <class>
    friend class Observable;
    std::shared_ptr<Observable<T>> _inner;
    std::shared_ptr<SubscriptionBag> _source = std::make_shared<SubscriptionBag>();
};

template <class T>
template <class U>
Derived<U> Observable<T>::Derive(std::function<U(const T&)> fn) {
    Derived<U> d;
    std::weak_ptr<Observable<U>> weak = d._inner;
    d._source->Add(Subscribe([weak, fn](const T& v) {
        if (auto inner = weak.lock()) inner->SetValue(fn(v));
    }));
    return d;
}

}  // namespace engine
