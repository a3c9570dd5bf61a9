#pragma once
// Runs build/liftload with arguments, as a player's shell would, and keeps its exit code,
// standard output and standard error for the end-to-end tests.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace e2e {

struct RunResult {
    int code = -1;
    std::string out, err;
};

inline RunResult Exec(const std::string& args) {
    static std::mt19937_64 rng(std::random_device{}());
    std::filesystem::path errFile = std::filesystem::temp_directory_path() / ("liftload-stderr-" + std::to_string(rng()));
    std::string cmd = std::string(LIFTLOAD_BINARY) + " " + args + " 2>" + errFile.string();
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    std::error_code ec;
    std::filesystem::remove(errFile, ec);
    return r;
}

}  // namespace e2e
