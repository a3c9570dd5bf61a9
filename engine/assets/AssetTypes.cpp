/*
 * Keeps the registered asset classes in one table, searched from the front, through which a
 * "$type" name leads to the functions that create and read an asset.
 */
#include "engine/assets/AssetTypes.h"

namespace engine {
namespace {
std::vector<AssetTypes::Entry>& Table() {
    static std::vector<AssetTypes::Entry> table;
    return table;
}
}  // namespace

void AssetTypes::Add(Entry entry) {
    for (auto& e : Table())
        if (e.name == entry.name) {
            // Replacing in place keeps names unique, so Find has at most one match.
            e = std::move(entry);
            return;
        }
    Table().push_back(std::move(entry));
}

const AssetTypes::Entry* AssetTypes::Find(std::string_view name) {
    // The pointer leads into the vector, so a later Add can invalidate it.
    for (auto& e : Table())
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<std::string> AssetTypes::Names() {
    std::vector<std::string> out;
    for (auto& e : Table()) out.push_back(e.name);
    return out;
}

const std::string* AssetTypes::NameOf(const std::type_info& type) {
    // A class registered under two names reports the earlier entry.
    for (auto& e : Table())
        if (e.type == std::type_index(type)) return &e.name;
    return nullptr;
}

std::string AssetTypeName(const std::type_info& type) {
    const std::string* name = AssetTypes::NameOf(type);
    return name ? *name : CppTypeName(type);
}

}  // namespace engine
