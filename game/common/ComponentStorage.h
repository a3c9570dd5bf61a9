#pragma once
// Finds the behaviour of a kind registered for a scene object without searching the object:
// two map look-ups, kind then instance id. This is how a touch or a contact finds the drag
// element or bone it hit. The first registration for an object wins.
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "game/common/Common.h"

namespace game {

class BaseComponentSaver {
public:
    virtual ~BaseComponentSaver() = default;
};

template <class T>
class ComponentSaver : public BaseComponentSaver {
public:
    // Held weakly: an entry whose object is gone reads as none rather than dangling.
    std::unordered_map<int, Ref<T>> components;

    void Add(T* element) {
        if (!element) return;
        components.try_emplace(element->gameObject().GetInstanceID(), element);
    }
    T* GetElement(int ID) const {
        auto it = components.find(ID);
        return it == components.end() ? nullptr : it->second.Get();
    }
    void Remove(int ID) { components.erase(ID); }
};

class ComponentStorage {
public:
    template <class T>
    static void Add(T* element) {
        Table<T>(true)->Add(element);
    }

    template <class T>
    static T* GetElement(const GameObject* go) {
        return go ? GetElement<T>(go->GetInstanceID()) : nullptr;
    }
    template <class T>
    static T* GetElement(const Component* c) {
        return c ? GetElement<T>(&c->gameObject()) : nullptr;
    }
    template <class T>
    static T* GetElement(int id) {
        auto* table = Table<T>(false);
        return table ? table->GetElement(id) : nullptr;
    }

    template <class T>
    static void Remove(const T* element) {
        if (element) Remove<T>(element->gameObject().GetInstanceID());
    }
    template <class T>
    static void Remove(const GameObject* go) {
        if (go) Remove<T>(go->GetInstanceID());
    }
    template <class T>
    static void Remove(int id) {
        if (auto* table = Table<T>(false)) table->Remove(id);
    }

private:
    static std::unordered_map<std::type_index, std::unique_ptr<BaseComponentSaver>>& Storage() {
        static PerEngine<std::unordered_map<std::type_index, std::unique_ptr<BaseComponentSaver>>> storage;
        return storage.Get();
    }
    template <class T>
    static ComponentSaver<T>* Table(bool create) {
        auto& s = Storage();
        auto it = s.find(typeid(T));
        if (it == s.end()) {
            if (!create) return nullptr;
            it = s.emplace(typeid(T), std::make_unique<ComponentSaver<T>>()).first;
        }
        return static_cast<ComponentSaver<T>*>(it->second.get());
    }
};

}  // namespace game
