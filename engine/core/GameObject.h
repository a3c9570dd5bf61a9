#pragma once
// GameObject: a named node of a scene that owns its components and always has a Transform.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Transform& transform() const { return *_transform; }
    Scene* scene() const { return _scene; }

    int layer() const { return _layer; }
    void SetLayer(int layer);
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);

    // Adds a component. On a live, active object its OnCreate and OnEnable run inside the call.
    template <class T, class... Args>
    T& Add(Args&&... args);

    template <class T>
    T* Get() const;
    template <class T>
    std::vector<T*> GetAll() const;
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetAllInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // A descendant by name or path ("Panel/Button"), or nullptr.
    GameObject* Find(std::string_view path) const;
    // Creates a child object under this one.
    GameObject& CreateChild(std::string_view childName);

    bool IsDestroying() const { return _destroying; }

private:
    friend class Scene;
    friend class Engine;
    friend class Transform;
    GameObject(Scene* scene, std::string_view name);

    void AttachComponent(std::unique_ptr<Component> c);
    void MoveToScene(Scene* target);
    // Recomputes activeInHierarchy for this subtree and runs the hooks that follow.
    void RefreshActivation();

    Scene* _scene = nullptr;
    size_t _sceneIndex = 0;  // position in the scene's object list
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _awaitingActivation = false;  // built inside a template or an unloaded scene
    bool _destroying = false;
};

// ---- template definitions ----

namespace detail {
template <class T>
std::unique_ptr<Component> CloneAs(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>)
        return std::make_unique<T>(static_cast<const T&>(c));
    else
        return nullptr;
}
}  // namespace detail

template <class T, class... Args>
T& GameObject::Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be added");
    static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->_cloner = &detail::CloneAs<T>;
    T& ref = *c;
    AttachComponent(std::move(c));
    return ref;
}

namespace detail {
// The component as a T, or null. A final class has no kinds below it, so its exact type is the
// whole question: far cheaper than the cast's walk up every other component's classes (the
// interface's layout asks each object for its RectTransform every frame).
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* GameObject::Get() const {
    if constexpr (std::is_same_v<T, Transform>) return _transform;
    for (auto& c : _components)
        if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetAll() const {
    std::vector<T*> out;
    for (auto& c : _components)
        if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy && !_awaitingActivation) return nullptr;
    if (T* t = Get<T>()) return t;
    for (Transform* c : _transform->children())
        if (T* t = c->gameObject().GetInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !_activeInHierarchy && !_awaitingActivation) return out;
    for (T* t : GetAll<T>()) out.push_back(t);
    for (Transform* c : _transform->children()) {
        auto sub = c->gameObject().GetAllInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetInParent(bool includeInactive) const {
    for (Transform* t = _transform; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        if (!includeInactive && !go._activeInHierarchy && !go._awaitingActivation) continue;
        if (T* c = go.Get<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::Get() const {
    return _gameObject->Get<T>();
}
template <class T>
T* Component::GetInChildren(bool includeInactive) const {
    return _gameObject->GetInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetInParent(bool includeInactive) const {
    return _gameObject->GetInParent<T>(includeInactive);
}

}  // namespace engine
