/*
 * Looks configurations up by type, loading each on its first request.
 */
#include "game/common/ObjectConfig.h"

#include <stdexcept>

#include "engine/assets/Resources.h"

namespace game {

ObjectConfig* ObjectConfig::GetConfig(std::type_index type, const char* shortName, const char* fullName) {
    static PerEngine<std::unordered_map<std::type_index, ObjectConfig*>> cache;
    auto& c = cache.Get();
    auto it = c.find(type);
    if (it != c.end()) return it->second;
    Asset* loaded = Resources::Load(std::string("Configs/") + shortName);
    auto* config = dynamic_cast<ObjectConfig*>(loaded);
    if (!config) throw std::runtime_error(std::string("Имя конфига ") + fullName + " занято не конфигом");
    // Reached only after the cast has succeeded, so a failed request is not remembered and the
    // next one tries the load again.
    c.emplace(type, config);
    return config;
}

}  // namespace game
