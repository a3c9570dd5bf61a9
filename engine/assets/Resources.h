#pragma once
// Resources: the game's built-in data under one root directory. `Load("Configs/GameConfig")`
// reads `<root>/Configs/GameConfig.json` the first time and returns the same object for the
// rest of the run, so every holder of an asset shares it.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class Resources {
public:
    // Points at the assets root; a different root empties the cache.
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();

    // The asset at `path` (relative to the root, no extension), loaded once and cached.
    // Null when there is no such file. Throws AssetError when the file cannot be read or
    // parsed or does not fit its class, and when the path is absolute or leaves the root.
    static Asset* Load(std::string_view path);
    // The asset at `path` as a T; null when absent or of another class.
    template <class T>
    static T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path));
    }
    // Forgets every loaded asset (a fresh engine starts clean). Pointers to them dangle after.
    static void Clear();

    // The one spelling of an asset path ("Configs//./Game" -> "Configs/Game"); throws
    // AssetError for paths that are empty, absolute, use "..", backslashes or an extension.
    static std::string Normalize(std::string_view path);

private:
    static Asset* LoadFile(const std::string& key, const std::filesystem::path& file);
};

}  // namespace engine
