#pragma once
// Polls a getter once a frame on a behaviour and reports each change (the first value too).
// Stops with the behaviour's routines.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

namespace detail {
template <class T>
Routine WatchLoop(std::function<T()> getter, std::function<void(const T&)> onChange) {
    T last = getter();
    onChange(last);
    while (true) {
        co_await NextFrame{};
        T now = getter();
        if (!(now == last)) {
            last = now;
            onChange(last);
        }
    }
}
}  // namespace detail

template <class T>
RoutineHandle Watch(Behaviour& owner, std::function<T()> getter, std::function<void(const T&)> onChange) {
    return owner.StartRoutine(detail::WatchLoop<T>(std::move(getter), std::move(onChange)));
}

}  // namespace engine
