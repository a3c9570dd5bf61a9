#pragma once
// Asset: the base of every data asset loaded from `<assets root>/<path>.json`, and AssetRef,
// a field that refers to another asset by its path. Assets are shared: each path is loaded
// once per run, so every reference to it sees the same object.
//
// An asset class lists its fields once, for the reader and for any other visitor:
//
//   class RocketTuning : public Asset {
//   public:
//       float thrust = 12.f;                      // the default is the initialiser
//       std::vector<ZoneParameters> zones;        // plain structs list their fields the same way
//       AssetRef<LevelsConfig> levels;            // "levels": "Configs/LevelsConfig"
//       template <class V> void Fields(V& v) { v("thrust", thrust); v("zones", zones); v("levels", levels); }
//   };
//   AssetTypes::Register<RocketTuning>("RocketTuning");   // the file's "$type"
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

// A data file that cannot be loaded. The message names the file, the JSON path of the field
// at fault (`$.fuelMinigame.bar.zones[2].size`) and what was expected there.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Asset {
public:
    virtual ~Asset() = default;
    // The path it was loaded from, without extension ("Configs/GameConfig").
    const std::string& Path() const { return _path; }
    // Its "$type", the name its class is registered under.
    const std::string& TypeName() const { return _typeName; }

private:
    friend class Resources;
    std::string _path;
    std::string _typeName;
};

// A reference to another asset, read from a path string and resolved when the referring
// asset loads (a missing or mistyped target is a load error). Empty when the JSON gives null
// or leaves the field out.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string path, T* asset) : _path(std::move(path)), _asset(asset) {}

    T* Get() const { return _asset; }
    T* operator->() const { return _asset; }
    T& operator*() const { return *_asset; }
    explicit operator bool() const { return _asset != nullptr; }
    const std::string& Path() const { return _path; }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a._asset == b._asset; }

private:
    std::string _path;
    T* _asset = nullptr;
};

}  // namespace engine
