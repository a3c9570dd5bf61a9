#pragma once
// Forwards the five lifecycle events to event assets, so objects a builder makes can react to
// them without code of their own. Forwarders exist exactly while this object is active.
#include "game/common/GameEventsHolder.h"
#include "game/game_flow/ScriptableEvents.h"

namespace game {

class ScriptableEventsProvider : public Behaviour {
public:
    VoidEvent* _preparing = nullptr;
    VoidEvent* _started = nullptr;
    VoidEvent* _ended = nullptr;
    VoidEvent* _victory = nullptr;
    VoidEvent* _defeated = nullptr;

    void OnCreate() override { _holder = Get<GameEventsHolder>(); }
    void OnEnable() override {
        if (!_holder) return;
        auto forward = [](VoidEvent* e) {
            return [e] {
                if (e) e->Invoke();
            };
        };
        _subs.Add(_holder->Preparing.Subscribe(forward(_preparing)));
        _subs.Add(_holder->Started.Subscribe(forward(_started)));
        _subs.Add(_holder->Victory.Subscribe(forward(_victory)));
        _subs.Add(_holder->Defeat.Subscribe(forward(_defeated)));
        _subs.Add(_holder->Ended.Subscribe(forward(_ended)));
    }
    void OnDisable() override { _subs.Clear(); }

private:
    Ref<GameEventsHolder> _holder;
    SubscriptionBag _subs;
};

}  // namespace game
