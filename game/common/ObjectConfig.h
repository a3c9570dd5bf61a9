#pragma once
// Configuration assets: loaded on first request by their class name from "Configs/" and kept
// for the run, so the whole game shares one instance of each.
#include <typeindex>
#include <unordered_map>

#include "engine/assets/Asset.h"
#include "game/common/Common.h"

namespace game {

class ObjectConfig : public Asset {
public:
    // The asset of class T, or none when the asset found under T's name is of another class.
    template <class T>
    static T* GetConfig() {
        return dynamic_cast<T*>(GetConfig(typeid(T), T::ShortName, T::FullName));
    }
    // Throws when there is no asset under "Configs/<shortName>" or it is not a configuration.
    static ObjectConfig* GetConfig(std::type_index type, const char* shortName, const char* fullName);
};

// The game's reporter for missing content: it logs, it neither throws nor shows anything.
class DialogException {
public:
    static void ShowError(const std::string& message) { Log::Error(message); }
};

}  // namespace game
