#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

Scene::Scene(int buildIndex, std::string name, bool live) : _buildIndex(buildIndex), _name(std::move(name)), _live(live) {}

Scene::~Scene() = default;

GameObject& Scene::Create(std::string_view name, Transform* parent) {
    return Engine::Current().CreateObject(*this, name, parent);
}

void Scene::RemoveRoot(Transform* t) {
    auto it = std::find(_roots.begin(), _roots.end(), t);
    if (it != _roots.end()) _roots.erase(it);
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    go->_scene = this;
    _objects.push_back(std::move(go));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    auto it = std::find_if(_objects.begin(), _objects.end(), [go](auto& p) { return p.get() == go; });
    if (it == _objects.end()) return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    *it = std::move(_objects.back());
    _objects.pop_back();
    out->_scene = nullptr;
    return out;
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* r : _roots) {
        if (r->gameObject().name != head) continue;
        if (slash == std::string_view::npos) return &r->gameObject();
        if (Transform* t = r->Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace engine
