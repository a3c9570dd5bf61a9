#pragma once
// Writing PNG files (captures, screenshots).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// RGBA8 pixels, top row first (as the file stores them). False with `error` set on failure.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaTopFirst, std::string* error);

// Reads back a PNG as RGBA8, top row first (tests compare captures with it).
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgbaTopFirst, std::string* error);

}  // namespace engine
