/*
 * Builds an object around a Transform it owns as its first component, and takes ownership of
 * components added later. Activation changes are stored here and handed to the current Engine,
 * which applies them to the subtree. Moving to another scene passes ownership from one scene to
 * the next, then repeats for the children.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string_view n) : name(n), _scene(scene) {
    auto t = std::make_unique<Transform>();
    t->_gameObject = this;
    // The Transform's own component pointer refers to itself, so it answers like that of any other
    // component.
    t->Component::_transform = t.get();
    _transform = t.get();
    _components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order of addition; the Transform last.
    while (!_components.empty()) _components.pop_back();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer " + std::to_string(layer) + " of '" + name + "' is outside 0-31");
        return;
    }
    _layer = layer;
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    RefreshActivation();
}

void GameObject::RefreshActivation() {
    // Without a current engine only _activeSelf changes; activeInHierarchy stays as it was.
    if (!Engine::HasCurrent()) return;
    Engine::Current().UpdateActivation(*this, false);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->_gameObject = this;
    c->_transform = _transform;
    Component* raw = c.get();
    _components.push_back(std::move(c));
    // Back pointers and ownership are settled before this point, because refreshing a behaviour on
    // a live object can run its hooks.
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        Engine& e = Engine::Current();
        e.RegisterBehaviour(b);
        if (e.IsLive(*this)) e.RefreshBehaviour(*b);
    }
}

void GameObject::MoveToScene(Scene* target) {
    if (!target || target == _scene) return;
    Scene* from = _scene;
    std::unique_ptr<GameObject> self = from->Release(this);
    target->Adopt(std::move(self));
    for (Transform* c : _transform->children()) c->gameObject().MoveToScene(target);
}

GameObject* GameObject::Find(std::string_view path) const {
    Transform* t = _transform->Find(path);
    return t ? &t->gameObject() : nullptr;
}

GameObject& GameObject::CreateChild(std::string_view childName) {
    return Engine::Current().CreateObject(*_scene, childName, _transform);
}

}  // namespace engine
