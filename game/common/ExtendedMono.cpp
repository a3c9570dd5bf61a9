#include "game/common/ExtendedMono.h"

namespace game {

namespace {
Routine WaitTime(float time, Callback endAction) {
    co_await Seconds{time};
    if (endAction) endAction();
}

Routine WaitCondition(Predicate cond, Callback endAction) {
    while (!cond()) co_await NextFrame{};
    if (endAction) endAction();
    // The routine ends at the next frame without looking at the condition again.
    co_await NextFrame{};
}
}  // namespace

void ExtendedMono::InvokeAtTime(float time, Callback endAction) { StartRoutine(WaitTime(time, std::move(endAction))); }

void ExtendedMono::InvokeAtCondition(Predicate cond, Callback endAction) {
    if (!cond) return;
    StartRoutine(WaitCondition(std::move(cond), std::move(endAction)));
}

}  // namespace game
