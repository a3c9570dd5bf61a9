#pragma once
// Appends one JSON object per line to a file in the data directory, flushed at once, so a
// crash loses at most the line being written.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

namespace game {

bool AppendJsonLine(const std::filesystem::path& file, const nlohmann::json& object);
// Writes a whole JSON file through a temporary and a rename, so readers never see half of it.
bool WriteJsonFile(const std::filesystem::path& file, const nlohmann::json& object);
// <data-dir>/name, or an empty path when the run has no data directory.
std::filesystem::path DataFile(std::string_view name);

}  // namespace game
