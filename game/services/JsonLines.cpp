/*
 * Turns JSON objects into text on disk in two ways: adding a line to a growing log, or replacing a
 * whole document. An empty path, as DataFile gives without a data directory, makes both writers
 * return false without logging; their other reported failures are logged too.
 */
#include "game/services/JsonLines.h"

#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace game {

std::filesystem::path DataFile(std::string_view name) {
    const std::string& dir = engine::Application::persistentDataPath();
    if (dir.empty()) return {};
    return std::filesystem::path(dir) / name;
}

bool AppendJsonLine(const std::filesystem::path& file, const nlohmann::json& object) {
    if (file.empty()) return false;
    // Without an indent, dump() escapes line breaks inside strings, so the object stays on one
    // line.
    std::string line = object.dump() + "\n";
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) {
        engine::Log::Error("cannot append to " + file.string());
        return false;
    }
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // The call stands before `&& ok` so that it runs even after a short write; likewise the close
    // below.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) engine::Log::Error("writing " + file.string() + " failed");
    return ok;
}

bool WriteJsonFile(const std::filesystem::path& file, const nlohmann::json& object) {
    if (file.empty()) return false;
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << object.dump(2) << "\n";
        out.flush();
        if (!out) {
            engine::Log::Error("cannot write " + tmp.string());
            return false;
        }
    }
    // The stream's block has ended, so the temporary is closed before it is renamed.
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        engine::Log::Error("cannot replace " + file.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace game
