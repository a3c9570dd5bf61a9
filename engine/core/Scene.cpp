/*
 * Keeps the objects a scene owns and, separately, the root transforms where path lookups start.
 * Adopt and Release move ownership in and out, and both keep each object's _sceneIndex equal to
 * its position in the owning list.
 */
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
    // Searched from the back: teardown removes the newest roots first.
    auto it = std::find(_roots.rbegin(), _roots.rend(), t);
    // base() points one past the reverse iterator's element, so stepping on first makes it point
    // at the match itself.
    if (it != _roots.rend()) _roots.erase(std::next(it).base());
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    go->_scene = this;
    go->_sceneIndex = _objects.size();
    _objects.push_back(std::move(go));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    size_t i = go->_sceneIndex;
    if (i >= _objects.size() || _objects[i].get() != go) return nullptr;
    std::unique_ptr<GameObject> out = std::move(_objects[i]);
    // The last object fills the gap, which avoids shifting but changes the order: releasing index
    // 1 of 4 moves index 3 to 1.
    if (i + 1 != _objects.size()) {
        _objects[i] = std::move(_objects.back());
        _objects[i]->_sceneIndex = i;
    }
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
        // Roots may share a name, so a miss below one goes on to the next.
        if (Transform* t = r->Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace engine
