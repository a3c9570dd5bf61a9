#pragma once
// Runs build/liftload with arguments, as a player's shell would, and keeps its exit code,
// standard output and standard error for the end-to-end tests. Start and Finish let a test
// run several programs at once: start them all, then finish each.
#include <sys/wait.h>

#include <array>
#include <cmath>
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

// Scripts that drive a real-time window wait for the game, not for the clock on the wall. A
// window's frame stands for a third of a second of game time at most, so a native window (a
// frame in a sixtieth) gets through a pause of S seconds in S seconds, while an emulated one
// (a frame in about two seconds) needs far longer for the same game time. `pass S` in such a
// script waits S seconds and then until the program's recording (--record FILE) has at least 3 S
// more frames: at least S seconds of the game's time either way. Natively the frames come long
// before the seconds end, so the script keeps its native timing.
inline std::string PassFunction(const std::string& recording) {
    return "frames() { n=$(grep -c ' frame ' \"" + recording + "\" 2>/dev/null); echo \"${n:-0}\"; }\n"
           "pass() { n=$(( $(frames) + $2 )); sleep \"$1\"; while [ \"$(frames)\" -lt \"$n\" ]; do sleep 0.2; done; }\n";
}
inline std::string Pass(double seconds) {
    return "pass " + std::to_string(seconds) + " " + std::to_string(static_cast<int>(std::ceil(3.0 * seconds)));
}

// How many times longer than natively an emulated program may take to start or to finish a
// driven run: the time limits of such a script.
inline double Slowdown() {
    const std::string emulator = LIFTLOAD_EMULATOR;
    return emulator.empty() ? 1.0 : 10.0;
}
inline std::string Limit(double seconds) { return std::to_string(static_cast<int>(seconds * Slowdown())); }

// The opening of a script that drives a window: the program started in the background with
// `args` and its output in $OUT/out and $OUT/err (its recording `recording` times the pauses),
// W the id of its window (exit 3 when none appears), and `key NAME` pressing a key in it.
inline std::string WindowScriptStart(const std::string& recording, const std::string& args) {
    return "#!/bin/sh\nOUT=\"$1\"\n" + PassFunction(recording) + ProgramCommand() + " " + args +
           " >\"$OUT/out\" 2>\"$OUT/err\" &\n"
           "PID=$!\n"
           "W=$(timeout " + Limit(20) + " xdotool search --sync --name '^Liftload$' | head -1)\n"
           "[ -n \"$W\" ] || { kill $PID; exit 3; }\n"
           "key() { xdotool windowfocus --sync \"$W\" key \"$1\"; }\n";
}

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
