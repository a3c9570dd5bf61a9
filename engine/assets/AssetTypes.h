#pragma once
// AssetTypes: the asset classes a data file may name in its "$type". The game registers its
// classes once at start-up (registering a name again replaces it):
//   AssetTypes::Register<GameConfig>("GameConfig");
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetReader.h"

namespace engine {

class AssetTypes {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        std::function<std::unique_ptr<Asset>()> create;
        std::function<void(AssetReader&, const Json&, Asset&)> read;  // fills a created asset
    };

    template <class T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Asset, T>, "an asset class derives from Asset");
        static_assert(std::is_default_constructible_v<T>, "an asset class starts from its defaults");
        static_assert(HasFields<T>, "an asset class lists its fields in `template <class V> void Fields(V& v)`");
        std::string className = name;
        Add(Entry{std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); },
                  [className](AssetReader& reader, const Json& j, Asset& asset) {
                      reader.ReadObject(j, static_cast<T&>(asset), "$", className, true);
                  }});
    }

    static const Entry* Find(std::string_view name);
    static std::vector<std::string> Names();
    // The name a class is registered under, or null.
    static const std::string* NameOf(const std::type_info& type);

private:
    static void Add(Entry entry);
};

}  // namespace engine
