#pragma once
// Timed routines on C++20 coroutines.
//
//   Routine Blink() { while (true) { Flash(); co_await Seconds{0.5f}; } }
//   StartRoutine(Blink());
//
// A routine belongs to the behaviour that started it and stops, without running further, when
// that behaviour's object is deactivated or destroyed or when it calls StopAllRoutines().
// It runs synchronously up to its first co_await inside StartRoutine. A routine can await
// another routine; the inner one runs at once and the outer resumes when it ends.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;

// Awaitables.
struct NextFrame {};
struct Seconds {
    float seconds;
};
struct RealSeconds {
    float seconds;
};
struct NextPhysicsStep {};
struct EndOfFrame {};
struct Until {
    std::function<bool()> predicate;
};

struct RoutineToken {
    bool stopped = false;
    bool done = false;
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineToken> t) : _token(std::move(t)) {}
    bool IsRunning() const { return _token && !_token->done && !_token->stopped; }
    void Stop() {
        if (_token) _token->stopped = true;
    }

private:
    std::shared_ptr<RoutineToken> _token;
};

class RoutineScheduler;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct WaitAwaiter {
        int kind;
        double value;
        std::function<bool()> predicate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };

    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Behaviour* owner = nullptr;
        detail::RefBase ownerRef;
        uint32_t epoch = 0;
        uint32_t sceneEpoch = 0;  // for routines that belong to the scene rather than a behaviour
        bool sceneOwned = false;
        std::shared_ptr<RoutineToken> token;
        Handle waitingParent;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        WaitAwaiter await_transform(NextFrame) { return {0, 0.0, {}}; }
        WaitAwaiter await_transform(Seconds s) { return {1, s.seconds, {}}; }
        WaitAwaiter await_transform(RealSeconds s) { return {2, s.seconds, {}}; }
        WaitAwaiter await_transform(Until u) { return {3, 0.0, std::move(u.predicate)}; }
        WaitAwaiter await_transform(NextPhysicsStep) { return {4, 0.0, {}}; }
        WaitAwaiter await_transform(EndOfFrame) { return {5, 0.0, {}}; }
        ChildAwaiter await_transform(Routine&& r) { return {r.Release()}; }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(o._h) { o._h = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = _h;
        _h = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
};

// One per engine. Holds the suspended routines by what they wait for.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts a routine owned by `owner` (nullptr: owned by the current scene).
    RoutineHandle Start(Routine routine, Behaviour* owner);

    void ResumeFrameWaiters();     // next frame, seconds, real seconds, until
    void ResumePhysicsWaiters();   // next physics step
    void ResumeEndOfFrameWaiters();
    // Routines owned by the scene stop when the scene is switched.
    void BumpSceneEpoch() { ++_sceneEpoch; }

    size_t WaitingCount() const { return _frame.size() + _physics.size() + _endOfFrame.size(); }

private:
    friend class Routine;
    struct Waiter {
        Routine::Handle h;
        int kind;
        double wake;
        int64_t frame;
        uint64_t step;
        std::function<bool()> predicate;
    };
    bool Cancelled(const Routine::promise_type& p) const;
    void Wait(Routine::Handle h, int kind, double value, std::function<bool()> pred);
    void Resume(Routine::Handle h);
    void Bury(std::coroutine_handle<> h) { _graveyard.push_back(h); }
    void BuryChain(Routine::Handle h);
    void DrainGraveyard();
    void RunList(std::vector<Waiter>& list, std::vector<Waiter>& scratch, bool (*ready)(const Waiter&, const RoutineScheduler&));

    std::vector<Waiter> _frame, _physics, _endOfFrame, _scratch, _current;
    std::vector<std::coroutine_handle<>> _graveyard;
    uint32_t _sceneEpoch = 0;
    uint64_t _physicsStep = 0;
    int _resumeDepth = 0;
};

}  // namespace engine
