#pragma once
// Event assets and their scene listeners, so objects a builder makes can react to the level
// lifecycle without code of their own. An event asset outlives scenes; a listener is registered
// exactly while its object is active.
#include <algorithm>
#include <vector>

#include "engine/assets/Asset.h"
#include "game/common/Common.h"

namespace game {

struct Void {};

template <class T>
class IGameEventListener {
public:
    virtual ~IGameEventListener() = default;
    virtual void OnEventInvoked(T item) = 0;
};

template <class T>
class GameEventBase : public Asset {
public:
    // Runs over a snapshot of the listeners: a listener that unregisters itself (or another)
    // while the event is raised neither breaks the raise nor is called after it left.
    void Invoke(T item) {
        auto snapshot = _listeners;
        for (IGameEventListener<T>* l : snapshot)
            if (std::find(_listeners.begin(), _listeners.end(), l) != _listeners.end()) l->OnEventInvoked(item);
    }
    void RegisterListener(IGameEventListener<T>* listener) {
        if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) _listeners.push_back(listener);
    }
    void UnregisterListener(IGameEventListener<T>* listener) {
        _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
    }
    size_t ListenerCount() const { return _listeners.size(); }

private:
    std::vector<IGameEventListener<T>*> _listeners;  // a set, kept in registration order
};

class VoidEvent : public GameEventBase<Void> {
public:
    using GameEventBase<Void>::Invoke;
    void Invoke() { Invoke(Void{}); }
    template <class V>
    void Fields(V&) {}
};

template <class T, class E, class UER>
class GameEventListenerBase : public Behaviour, public IGameEventListener<T> {
public:
    E* _gameEvent = nullptr;  // set by the builder that adds the listener; may be empty
    UER _response;            // bound by the builder that adds the listener; may be empty

    void OnEnable() override {
        if (_gameEvent) _gameEvent->RegisterListener(this);
    }
    void OnDisable() override {
        if (_gameEvent) _gameEvent->UnregisterListener(this);
    }
    void OnEventInvoked(T item) override { _response.Invoke(item); }
};

class VoidListener : public GameEventListenerBase<Void, VoidEvent, EventList<Void>> {};

}  // namespace game
