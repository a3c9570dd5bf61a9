/*
 * Runs coroutines that suspend until a later frame, a time, a condition, a physics step or the end
 * of a frame. Start runs a routine to its first wait, and each wait files its handle in one of
 * three lists. The Resume...Waiters methods pass over those lists, resuming what is ready and
 * burying what was cancelled. Finished and cancelled frames go to a graveyard, which is drained
 * once the outermost resume has returned.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
RoutineScheduler& Scheduler() { return Engine::Current().routines(); }

// These values must match the numbers that await_transform puts into WaitAwaiter in the header.
enum Kind { kNextFrame = 0, kSeconds = 1, kRealSeconds = 2, kUntil = 3, kPhysics = 4, kEndOfFrame = 5 };
}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = o._h;
        o._h = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    // A routine that was never started owns its frame.
    if (_h) _h.destroy();
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to be caught by type. The exception ends here, so an awaiting parent
        // resumes as if the child had finished normally.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine stopped by an unknown exception");
    }
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    Handle parent = p.waitingParent;
    // A child shares its parent's token, so only the outermost routine may mark it done.
    if (!parent && p.token) p.token->done = true;
    RoutineScheduler& s = Scheduler();
    // This awaiter lives in the frame that is ending, so the frame is buried for later
    // destruction.
    s.Bury(h);
    if (parent) {
        // The child may have stopped the token or destroyed the owner in its last stretch, so the
        // parent is checked again before it runs on.
        if (s.Cancelled(parent.promise())) {
            s.BuryChain(parent);
            return std::noop_coroutine();
        }
        return parent;
    }
    return std::noop_coroutine();
}

void Routine::WaitAwaiter::await_suspend(Handle h) { Scheduler().Wait(h, kind, value, std::move(predicate)); }

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    auto& c = child.promise();
    auto& p = parent.promise();
    // The child takes over owner, epochs and token, so whatever cancels the parent also cancels
    // the child while it is the one waiting.
    c.owner = p.owner;
    c.ownerRef = p.ownerRef;
    c.epoch = p.epoch;
    c.sceneEpoch = p.sceneEpoch;
    c.sceneOwned = p.sceneOwned;
    c.token = p.token;
    c.waitingParent = parent;
    return child;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto* list : {&_frame, &_physics, &_endOfFrame})
        for (auto& w : *list) BuryChain(w.h);
    _frame.clear();
    _physics.clear();
    _endOfFrame.clear();
    DrainGraveyard();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto& p = h.promise();
    auto token = std::make_shared<RoutineToken>();
    p.token = token;
    p.owner = owner;
    p.sceneEpoch = _sceneEpoch;
    p.sceneOwned = owner == nullptr;
    if (owner) {
        p.ownerRef.Assign(owner);
        p.epoch = owner->RoutineEpoch();
        if (!owner->gameObject().activeInHierarchy() || owner->isDestroying()) {
            Log::Warning("a routine cannot start on '" + owner->gameObject().name + "': its object is inactive");
            // The routine is still at its initial suspend and in no list, so its frame can be
            // destroyed directly.
            h.destroy();
            token->done = true;
            return RoutineHandle(token);
        }
    }
    // A routine that never waits ends inside this call and its frame is gone afterwards, so only
    // the token is used from here on.
    Resume(h);
    return RoutineHandle(token);
}

bool RoutineScheduler::Cancelled(const Routine::promise_type& p) const {
    if (p.token && p.token->stopped) return true;
    if (p.sceneOwned) return p.sceneEpoch != _sceneEpoch;
    // Must come before p.owner is read, because that raw pointer dangles once the owner is
    // destroyed.
    if (!p.ownerRef.Resolve()) return true;
    return p.owner->RoutineEpoch() != p.epoch || p.owner->isDestroying();
}

void RoutineScheduler::Wait(Routine::Handle h, int kind, double value, std::function<bool()> pred) {
    // Records the current frame and physics step, so that a wait can be held past the one it began
    // in.
    Waiter w{h, kind, 0.0, Time::frameCount(), _physicsStep, std::move(pred)};
    switch (kind) {
        case kSeconds: w.wake = Time::timeAsDouble() + value; break;
        case kRealSeconds: w.wake = Time::realtimeSinceStartupAsDouble() + value; break;
        default: break;
    }
    if (kind == kPhysics)
        _physics.push_back(std::move(w));
    else if (kind == kEndOfFrame)
        _endOfFrame.push_back(std::move(w));
    else
        _frame.push_back(std::move(w));
}

void RoutineScheduler::Resume(Routine::Handle h) {
    ++_resumeDepth;
    h.resume();
    --_resumeDepth;
    // A running routine may start another, which nests resumes. Draining at depth 0 keeps frames
    // alive while they are still on the call stack.
    if (_resumeDepth == 0) DrainGraveyard();
}

// Only the innermost routine of a chain stands in a waiting list. Its parents are reachable just
// through waitingParent, and their frames would leak if the walk stopped early.
void RoutineScheduler::BuryChain(Routine::Handle h) {
    while (h) {
        Routine::Handle parent = h.promise().waitingParent;
        _graveyard.push_back(h);
        h = parent;
    }
}

void RoutineScheduler::DrainGraveyard() {
    while (!_graveyard.empty()) {
        auto h = _graveyard.back();
        // Popped before the destroy, since destructors of the routine's locals may start routines
        // and re-enter this loop.
        _graveyard.pop_back();
        h.destroy();
    }
}

void RoutineScheduler::RunList(std::vector<Waiter>& list, std::vector<Waiter>& kept,
                               bool (*ready)(const Waiter&, const RoutineScheduler&)) {
    // Routines that wait again while this list runs land in `list` (emptied first) and are
    // kept after the ones still waiting, so the order stays the order in which they waited.
    // The three buffers rotate so that a steady state allocates nothing.
    _current.swap(list);
    list.clear();
    kept.clear();
    for (auto& w : _current) {
        // Tested right before each resume, because a routine run earlier in this pass may have
        // cancelled this one.
        if (Cancelled(w.h.promise())) {
            BuryChain(w.h);
            continue;
        }
        if (ready(w, *this))
            Resume(w.h);
        else
            kept.push_back(std::move(w));
    }
    _current.clear();
    DrainGraveyard();
    // If A, B and C wait and only B is resumed and waits again, the new order is A, C, B.
    kept.insert(kept.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list.swap(kept);
    kept.clear();
}

void RoutineScheduler::ResumeFrameWaiters() {
    RunList(_frame, _scratch, [](const Waiter& w, const RoutineScheduler&) {
        if (w.kind != kRealSeconds && Time::frameCount() <= w.frame) return false;  // never the frame it waited in
        switch (w.kind) {
            // The slack absorbs rounding: a wake time of 2.5 is met by a clock at 2.4999995.
            case kSeconds: return Time::timeAsDouble() + 1e-6 >= w.wake;
            case kRealSeconds: return Time::realtimeSinceStartupAsDouble() + 1e-6 >= w.wake && Time::frameCount() > w.frame;
            case kUntil: return w.predicate ? w.predicate() : true;
            default: return true;
        }
    });
}

void RoutineScheduler::ResumePhysicsWaiters() {
    // Advanced before the pass, so a wait filed at step 4 ends at step 5, and one filed during
    // this pass ends at step 6.
    ++_physicsStep;
    RunList(_physics, _scratch, [](const Waiter& w, const RoutineScheduler& s) { return s._physicsStep > w.step; });
}

void RoutineScheduler::ResumeEndOfFrameWaiters() {
    RunList(_endOfFrame, _scratch, [](const Waiter&, const RoutineScheduler&) { return true; });
}

}  // namespace engine
