#pragma once
// A last-in-first-out pool of copies of one template. It neither activates nor deactivates
// what it hands out; that is the caller's business.
#include <stack>
#include <unordered_map>

#include "game/common/Common.h"

namespace game {

class ObjectPool : public Behaviour {
public:
    std::string _template;  // a registered template's name, set by whoever adds the pool
    int startCount = 0;
    Ref<Transform> parent;

    void StartPool() {
        for (int i = 0; i < startCount; ++i) {
            GameObject* go = Instantiate(_template);
            if (!go) return;
            go->transform().SetParent(parent.Get(), true);
            pool.push(go);
        }
    }
    GameObject* GetObject() {
        GameObject* go = nullptr;
        while (!pool.empty() && !go) {  // skip copies destroyed while pooled
            go = pool.top().Get();
            pool.pop();
        }
        if (!go) go = Instantiate(_template);
        if (go) outPool[go->GetInstanceID()] = go;
        return go;
    }
    void ReturnO(GameObject* obj) {
        if (!obj) return;
        auto it = outPool.find(obj->GetInstanceID());
        if (it == outPool.end()) return;  // not one of ours
        outPool.erase(it);
        pool.push(obj);
        obj->transform().SetParent(parent.Get(), true);
    }

    std::stack<Ref<GameObject>> pool;
    std::unordered_map<int, Ref<GameObject>> outPool;
};

}  // namespace game
