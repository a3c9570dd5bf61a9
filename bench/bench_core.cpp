// Engine core costs: behaviour dispatch against a plain loop of virtual calls, and the cost of
// a tween and of a routine with 10 000 of each live. Prints `figure <name> <value>` lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/Core.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// Each figure builds its own Engine and objects, runs one untimed pass to get past first-time
// work, then takes 31 timed rounds and keeps the median. TimeIt gives seconds per call, which the
// tween and routine figures spread over their 10 000 items, while the dispatch figure is a plain
// ratio. The registered benchmark runs before the figures are taken.
struct Nudger : Behaviour {
    void OnFrame() override {
        Vector3 p = transform().localPosition();
        transform().SetLocalPosition({p.x + 0.001f, p.y, p.z});
    }
};

// The baseline: the same writes through a plain virtual call per object.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Tick() = 0;
};
struct PlainNudger : PlainBase {
    Transform* t = nullptr;
    void Tick() override {
        Vector3 p = t->localPosition();
        t->SetLocalPosition({p.x + 0.001f, p.y, p.z});
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Needs at least one sample. With 31 samples index 15 is the true middle; an even count would
    // give the upper of the two middle values.
    return v[v.size() / 2];
}

template <class F>
double TimeIt(F&& f, int reps) {
    auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    return std::chrono::duration<double>(Clock::now() - t0).count() / reps;
}

double FrameDispatchVsLoop() {
    Engine engine;
    std::vector<std::unique_ptr<PlainBase>> plain;
    std::vector<PlainBase*> plainPtrs;
    for (int i = 0; i < 1000; ++i) {
        GameObject& a = engine.CreateObject("N");
        a.Add<Nudger>();
        GameObject& b = engine.CreateObject("P");
        auto p = std::make_unique<PlainNudger>();
        p->t = &b.transform();
        // The raw pointer stays good as the vector grows: the owning unique_ptr moves, the object
        // does not.
        plainPtrs.push_back(p.get());
        plain.push_back(std::move(p));
    }
    engine.Frame();  // first frames done
    std::vector<double> ratios;
    for (int round = 0; round < 31; ++round) {
        // Both sides are timed back to back in each round, so a slow spell of the machine tends to
        // hit both and drop out of the ratio.
        double e = TimeIt([&] { engine.Frame(); }, 50);
        double b = TimeIt([&] {
            for (PlainBase* p : plainPtrs) p->Tick();
        }, 50);
        ratios.push_back(e / b);
    }
    return Median(ratios);
}

double TweenNs() {
    Engine engine;
    for (int i = 0; i < 10000; ++i) {
        GameObject& g = engine.CreateObject("T");
        // The 621 updates of 1/60 s add up to about 10.35 s, so the tweens must loop to stay live
        // through the last round.
        Tween::LocalMoveY(g.transform(), 1.f, 1.f + 0.0001f * i).SetLoops(-1, Loop::Yoyo);
    }
    engine.tweens().Update(TweenUpdate::Frame, 1.f / 60.f);
    std::vector<double> samples;
    for (int round = 0; round < 31; ++round)
        samples.push_back(TimeIt([&] { engine.tweens().Update(TweenUpdate::Frame, 1.f / 60.f); }, 20));
    // From seconds per update to nanoseconds per tween: 0.0005 s over 10 000 tweens is 50 ns.
    return Median(samples) / 10000.0 * 1e9;
}

Routine Spin(int* counter) {
    while (true) {
        ++*counter;
        co_await NextFrame{};
    }
}

double RoutineNs() {
    Engine engine;
    struct Host : Behaviour {};
    int counter = 0;
    std::vector<Host*> hosts;
    for (int i = 0; i < 10000; ++i) {
        auto& h = engine.CreateObject("R").Add<Host>();
        h.StartRoutine(Spin(&counter));
    }
    auto step = [&] {
        // Advancing the frame number and resuming the waiters by hand keeps the rest of
        // Engine::Frame out of the timing.
        ++engine.clockMutable().frameCount;
        engine.routines().ResumeFrameWaiters();
    };
    step();
    std::vector<double> samples;
    for (int round = 0; round < 31; ++round) samples.push_back(TimeIt(step, 20));
    benchmark::DoNotOptimize(counter);
    return Median(samples) / 10000.0 * 1e9;
}

void BM_EngineFrame1000Behaviours(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) engine.CreateObject("N").Add<Nudger>();
    for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_EngineFrame1000Behaviours);

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderrLevel(LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("figure frame_dispatch_vs_loop %.3f\n", FrameDispatchVsLoop());
    std::printf("figure tween_ns %.1f\n", TweenNs());
    std::printf("figure routine_ns %.1f\n", RoutineNs());
    return 0;
}
