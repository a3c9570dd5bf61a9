// Prefs latency against the floor: a bare prepared SQLite statement on the same kind of file
// (same table, same pragmas). The two run interleaved, round after round, and the figures are
// medians of the per-round ratios, so drift in the machine's speed cancels out. A set commits
// like the bare statement; a get is answered from the store's copy of the rows, so its figure
// is the copy against a read of the file (far under 1).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/Prefs.h"

namespace {
namespace fs = std::filesystem;

constexpr int kKeys = 64;
constexpr int kRounds = 15;

std::vector<std::string> g_keys;
std::unique_ptr<engine::PrefsStore> g_store;

// The floor: what a hand-written caller of SQLite would do, nothing more.
struct RawStore {
    sqlite3* db = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* get = nullptr;

    explicit RawStore(const fs::path& dir) {
        fs::create_directories(dir);
        sqlite3_open_v2((dir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                         "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT, value)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, kind, value) VALUES(?1, 'int', ?2) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &set, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &get, nullptr);
    }
    ~RawStore() {
        sqlite3_finalize(set);
        sqlite3_finalize(get);
        sqlite3_close(db);
    }
    void SetInt(const std::string& key, int v) {
        sqlite3_bind_text(set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(set, 2, v);
        sqlite3_step(set);
        sqlite3_reset(set);
    }
    int GetInt(const std::string& key) {
        sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int v = sqlite3_step(get) == SQLITE_ROW ? sqlite3_column_int(get, 0) : 0;
        sqlite3_reset(get);
        return v;
    }
};
std::unique_ptr<RawStore> g_raw;

void PrefsSet(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        engine::Prefs::SetInt(g_keys[i % kKeys], i);
        ++i;
    }
}
void RawSet(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        g_raw->SetInt(g_keys[i % kKeys], i);
        ++i;
    }
}
void PrefsGet(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(engine::Prefs::GetInt(g_keys[i++ % kKeys]));
}
void RawGet(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(g_raw->GetInt(g_keys[i++ % kKeys]));
}

// Keeps the console output and collects each run's time per iteration by name.
class Collector : public benchmark::ConsoleReporter {
public:
    // No colour codes: they would land in front of the `figure` lines that scripts grep for.
    Collector() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> nsPerIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs)
            if (r.iterations > 0) nsPerIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = fs::temp_directory_path() / ("liftload-bench-prefs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    for (int k = 0; k < kKeys; ++k) g_keys.push_back("Bench_Key_" + std::to_string(k));
    g_store = engine::PrefsStore::Open(dir / "ours");
    engine::Prefs::Use(g_store.get());
    g_raw = std::make_unique<RawStore>(dir / "raw");
    for (int k = 0; k < kKeys; ++k) {
        engine::Prefs::SetInt(g_keys[k], k);
        g_raw->SetInt(g_keys[k], k);
    }

    // Each round runs both sides back to back, alternating which goes first.
    for (int r = 0; r < kRounds; ++r) {
        std::string n = "/round:" + std::to_string(r);
        auto pair = [&](const char* a, void (*fa)(benchmark::State&), const char* b, void (*fb)(benchmark::State&)) {
            if (r % 2) std::swap(a, b), std::swap(fa, fb);
            benchmark::RegisterBenchmark((a + n).c_str(), fa);
            benchmark::RegisterBenchmark((b + n).c_str(), fb);
        };
        pair("prefs_set", PrefsSet, "sqlite_set", RawSet);
        pair("prefs_get", PrefsGet, "sqlite_get", RawGet);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::vector<double> setRatios, getRatios;
    for (int r = 0; r < kRounds; ++r) {
        std::string n = "/round:" + std::to_string(r);
        auto& t = collector.nsPerIteration;
        if (t.count("prefs_set" + n) && t.count("sqlite_set" + n))
            setRatios.push_back(t["prefs_set" + n] / t["sqlite_set" + n]);
        if (t.count("prefs_get" + n) && t.count("sqlite_get" + n))
            getRatios.push_back(t["prefs_get" + n] / t["sqlite_get" + n]);
    }
    g_raw.reset();
    engine::Prefs::Use(nullptr);
    g_store.reset();
    fs::remove_all(dir);

    std::printf("figure prefs_set_vs_sqlite %.3f\n", Median(setRatios));
    std::printf("figure prefs_get_vs_sqlite %.3f\n", Median(getRatios));
    return 0;
}
