#pragma once
// The scene components that are live right now, kept in dense per-engine lists so that the
// frame walks arrays instead of the object tree. A component joins its list when it becomes
// active and enabled and leaves it when it stops being so; removal swaps the last entry into
// its place (each component remembers its slot), so joining and leaving are O(1).
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Camera;
class Light;
class ParticleSystem;
class RenderComponent;

namespace detail {

constexpr uint32_t kNotListed = UINT32_MAX;

// A component's place in its list. A copy of a component (Instantiate) is not in any list
// until it is enabled itself, so the slot is never copied.
struct ListSlot {
    uint32_t value = kNotListed;
    ListSlot() = default;
    ListSlot(const ListSlot&) {}
    ListSlot& operator=(const ListSlot&) { return *this; }
};

template <class T>
void ListAdd(std::vector<T*>& list, T* item, ListSlot& slot) {
    if (slot.value < list.size() && list[slot.value] == item) return;
    slot.value = static_cast<uint32_t>(list.size());
    list.push_back(item);
}

// `slotOf(item)` gives the moved item's slot to update.
template <class T, class SlotOf>
void ListRemove(std::vector<T*>& list, T* item, ListSlot& slot, SlotOf slotOf) {
    // A slot from an engine whose lists are gone (or a stale one) is simply forgotten.
    if (slot.value < list.size() && list[slot.value] == item) {
        T* last = list.back();
        list[slot.value] = last;
        slotOf(last).value = slot.value;
        list.pop_back();
    }
    slot.value = kNotListed;
}

struct SceneLists {
    std::vector<Camera*> cameras;
    std::vector<Camera*> cameraOrder;  // the cameras sorted for drawing (rebuilt when asked)
    std::vector<Light*> lights;
    std::vector<RenderComponent*> renderers;
    std::vector<ParticleSystem*> particleSystems;
    int scenePass = 0;  // the cameras' render pass, once the first camera is enabled
    // Camera enable order: ties in depth draw in the order the cameras were enabled.
    uint64_t nextCameraSerial = 1;
};

// The current engine's lists (fresh for every new engine).
SceneLists& Lists();

}  // namespace detail
}  // namespace engine
