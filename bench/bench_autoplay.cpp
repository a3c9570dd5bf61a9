// How much faster than real time the headless game plays: the autoplay bot runs three levels
// in-process, headless with nothing drawn (no captures), on a fresh data directory each run,
// and the figure is game seconds over wall seconds summed over all runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/Game.h"

namespace {
namespace fs = std::filesystem;

// Reads the engine's clock at the end of every frame, so the run's game time outlives the
// engine that kept it.
class ClockWatch : public engine::EngineModule {
public:
    explicit ClockWatch(double& seconds) : _seconds(seconds) {}
    void AfterRender() override { _seconds = engine::Engine::Current().clock().time; }

private:
    double& _seconds;
};

double g_gameSeconds = 0, g_wallSeconds = 0;
int g_failures = 0;

void BM_AutoplayThreeLevels(benchmark::State& state) {
    static std::mt19937_64 rng(std::random_device{}());
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = fs::temp_directory_path() / ("liftload-bench-autoplay-" + std::to_string(rng()));
        fs::create_directories(dir);
        app::Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.seed = 1;
        o.autoplay = true;
        o.autoplayLevels = 3;
        o.autoplaySkill = 0.9;
        double gameSeconds = 0;
        app::RunHooks hooks;
        hooks.started = [&gameSeconds](engine::Engine& e) { e.AddModule<ClockWatch>(gameSeconds); };
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int code = app::RunGame(o, "bench_autoplay", hooks);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        if (code != 0) ++g_failures;
        g_gameSeconds += gameSeconds;
        g_wallSeconds += wall;
        std::error_code ec;
        fs::remove_all(dir, ec);
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = g_wallSeconds > 0 ? g_gameSeconds / g_wallSeconds : 0;
}
BENCHMARK(BM_AutoplayThreeLevels)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_failures) std::fprintf(stderr, "bench_autoplay: %d run(s) of the game failed\n", g_failures);
    std::printf("figure headless_speed_vs_realtime %.1f\n", g_wallSeconds > 0 ? g_gameSeconds / g_wallSeconds : 0.0);
    return g_failures ? 1 : 0;
}
