#pragma once
// Scenes own their objects. Scene 0 is the boot scene, scene 1 the game; objects marked to
// survive loads live in the persistent scene.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Scene {
public:
    Scene(int buildIndex, std::string name, bool live);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int buildIndex() const { return _buildIndex; }
    const std::string& name() const { return _name; }
    // A live scene runs lifecycle hooks as objects are made; a scene being built does not
    // until it is activated.
    bool isLive() const { return _live; }

    GameObject& Create(std::string_view name, Transform* parent = nullptr);

    const std::vector<Transform*>& Roots() const { return _roots; }
    std::vector<Transform*>& RootsMutable() { return _roots; }
    // A root object by name, or a path below it ("Canvas/Panel/Button").
    GameObject* Find(std::string_view path) const;
    size_t objectCount() const { return _objects.size(); }

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Transform* r : _roots)
            if (T* t = r->gameObject().GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Transform* r : _roots) {
            auto v = r->gameObject().GetAllInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    void AddRoot(Transform* t) { _roots.push_back(t); }
    void RemoveRoot(Transform* t);
    void Adopt(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> Release(GameObject* go);

    int _buildIndex;
    std::string _name;
    bool _live;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Transform*> _roots;
};

// Progress of an asynchronous scene load. A scene registered as several build steps is built
// one step a frame, `progress` rising by an equal share of 0.9 with each step. `isDone` turns
// true once the scene is built and ready, whether or not activation is allowed yet; `progress`
// then stands at 0.9 until the scene is activated, and 1 after.
struct AsyncOperation {
    float progress = 0.f;
    bool allowSceneActivation = true;
    bool isDone = false;
    bool activated = false;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace engine
