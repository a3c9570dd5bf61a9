#pragma once
// Runs build/liftload with arguments, as a player's shell would, and keeps its exit code,
// standard output and standard error for the end-to-end tests. Start and Finish let a test
// run several programs at once: start them all, then finish each.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int code = -1;
    std::string out, err;
};

// A program started and not yet waited for.
struct Running {
    FILE* pipe = nullptr;
    std::filesystem::path errFile;
};

// The program as a shell starts it. A cross build's program is for another processor, which this
// machine may not know how to start by itself: it goes through the emulator the tests run under.
inline std::string ProgramCommand() {
    const std::string emulator = LIFTLOAD_EMULATOR;
    return emulator.empty() ? std::string(LIFTLOAD_BINARY) : emulator + " " + LIFTLOAD_BINARY;
}

// How many times longer a script that drives a real-time window waits between its steps. An
// emulated program draws a window's frame in about two seconds, and a frame stands for a third
// of a second of game time at most: its game runs about six times slower than the clock on the
// wall, and pauses six times as long keep the steps about as far apart in game time as natively.
inline double RealTimePace() {
    const std::string emulator = LIFTLOAD_EMULATOR;
    return emulator.empty() ? 1.0 : 6.0;
}

// A pause of a driving script, in seconds of a native run, stretched by the pace.
inline std::string Pause(double seconds) { return std::to_string(seconds * RealTimePace()); }

inline Running Start(const std::string& args) {
    static std::mt19937_64 rng(std::random_device{}());
    Running r;
    r.errFile = std::filesystem::temp_directory_path() / ("liftload-stderr-" + std::to_string(rng()));
    std::string cmd = ProgramCommand() + " " + args + " 2>" + r.errFile.string();
    r.pipe = popen(cmd.c_str(), "r");
    return r;
}

// Waits for the program to end and collects what it said.
inline RunResult Finish(Running& running) {
    RunResult r;
    if (!running.pipe) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), running.pipe)) r.out.append(buf.data(), n);
    int status = pclose(running.pipe);
    running.pipe = nullptr;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(running.errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    std::error_code ec;
    std::filesystem::remove(running.errFile, ec);
    return r;
}

inline RunResult Exec(const std::string& args) {
    Running running = Start(args);
    return Finish(running);
}

// Fresh directories under the system's temp folder, each named after the test's prefix and
// removed when the owner goes.
class TempDirs {
public:
    explicit TempDirs(std::string prefix) : _prefix(std::move(prefix)) {}
    TempDirs(const TempDirs&) = delete;
    TempDirs& operator=(const TempDirs&) = delete;
    ~TempDirs() {
        std::error_code ec;
        for (const std::filesystem::path& p : _dirs) std::filesystem::remove_all(p, ec);
    }
    std::filesystem::path Make() {
        static std::mt19937_64 rng(std::random_device{}());
        std::filesystem::path p = std::filesystem::temp_directory_path() / (_prefix + std::to_string(rng()));
        std::filesystem::create_directories(p);
        _dirs.push_back(p);
        return p;
    }

private:
    std::string _prefix;
    std::vector<std::filesystem::path> _dirs;
};

}  // namespace e2e
