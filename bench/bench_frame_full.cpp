// What a whole frame of the flight costs against the 16.7 ms of a 60 Hz frame: the game itself
// runs headless (logic, physics, the interface's layout and events; nothing drawn) on the main
// level with four passengers and four belts, the autoplay bot playing it as a player would, and
// every frame from the lift-off to the verdict is timed from one frame's start to the next's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/store/Prefs.h"
#include "game/belts/Belts.h"
#include "game/cargo/Shipment.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/GameState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/Progress.h"
#include "game/rocket/Rocket.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kFourPassengerLevel = 4;  // main level 5: four passengers under four belts
constexpr size_t kFramesPerRun = 400;

// Times the frames of the flight; quits once it has enough of them.
class FlightFrames : public engine::EngineModule {
public:
    explicit FlightFrames(std::vector<double>& samples) : _samples(samples) {}

    void PollInput(engine::Input&) override {
        const Clock::time_point now = Clock::now();
        if (_timing) _samples.push_back(std::chrono::duration<double, std::milli>(now - _last).count());
        _last = now;
        _timing = Flying();
        if (_samples.size() >= _target + kFramesPerRun) engine::Engine::Current().RequestQuit();
    }
    void Start() { _target = _samples.size(); }

private:
    static bool Flying() {
        const game::GameLogic* logic = game::GameLogic::Instance;
        if (!logic || !logic->_events || !logic->_states || !logic->Events().IsStarted) return false;
        if (!dynamic_cast<game::FlightState*>(logic->States().CurrentState())) return false;
        const game::RocketBase* rocket = game::LevelLogic::Instance ? game::LevelLogic::Instance->Rocket() : nullptr;
        const game::ShipmentHandler* cargo = game::ShipmentHandler::Instance;
        return rocket && rocket->Movement() && rocket->Movement()->IsFly() && cargo && cargo->Shipments.size() == 4;
    }

    std::vector<double>& _samples;
    size_t _target = 0;
    Clock::time_point _last;
    bool _timing = false;
};

std::vector<double> g_samples;
int g_failures = 0;

void BM_FlightFrame(benchmark::State& state) {
    static std::mt19937_64 rng(std::random_device{}());
    for (auto _ : state) {
        const fs::path dir = fs::temp_directory_path() / ("liftload-bench-frame-full-" + std::to_string(rng()));
        fs::create_directories(dir);
        {
            // A player past the tutorial, at the level with the most passengers.
            auto store = engine::PrefsStore::Open(dir);
            engine::Prefs::Use(store.get());
            game::GlobalParameters::SetLevelNumberTutorial(100);
            game::GlobalParameters::SetLevelNumber(kFourPassengerLevel);
            engine::Prefs::Use(nullptr);
        }
        app::Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.seed = 5;
        o.autoplay = true;
        o.autoplayLevels = 3;
        o.autoplaySkill = 1.0;
        app::RunHooks hooks;
        FlightFrames* frames = nullptr;
        hooks.started = [&frames](engine::Engine& e) {
            frames = &e.AddModule<FlightFrames>(g_samples);
            frames->Start();
        };
        const size_t before = g_samples.size();
        if (app::RunGame(o, "bench_frame_full", hooks) != 0 || g_samples.size() == before) ++g_failures;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}
BENCHMARK(BM_FlightFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_failures || g_samples.empty()) {
        std::fprintf(stderr, "bench_frame_full: %d run(s) timed no flight frame\n", g_failures);
        return 1;
    }
    std::vector<double> sorted = g_samples;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double s : sorted) sum += s;
    const double mean = sum / double(sorted.size());
    std::printf("flight frames %zu: mean %.3f ms, median %.3f ms, 99th %.3f ms\n", sorted.size(), mean,
                sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100]);
    std::printf("figure frame_full_vs_budget %.4f\n", mean / kBudgetMs);
    return 0;
}
