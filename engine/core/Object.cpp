/*
 * Gives each Object a slot in one process-wide table and a generation number, the pair that a Ref
 * copies. Construction takes a freed slot if there is one, and destruction empties the slot and
 * puts it up for reuse.
 */
#include "engine/core/Object.h"

namespace engine {
namespace detail {
std::vector<ObjectSlot>& ObjectSlots() {
    static std::vector<ObjectSlot> slots(1);  // slot 0 is never used, so an empty Ref never resolves
    return slots;
}
thread_local CloneFixups* g_cloneFixups = nullptr;

namespace {
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
uint32_t g_nextGeneration = 1;
int g_nextInstanceId = 1;
}  // namespace
}  // namespace detail

Object::Object() { Register(); }
Object::Object(const Object&) { Register(); }

void Object::Register() {
    auto& slots = detail::ObjectSlots();
    auto& free = detail::FreeSlots();
    if (!free.empty()) {
        _slot = free.back();
        free.pop_back();
    } else {
        _slot = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    // Tells successive users of one slot apart: a Ref to slot 3, generation 7 stays empty after
    // slot 3 is reused with generation 9.
    _generation = detail::g_nextGeneration++;
    slots[_slot] = {this, _generation};
    _instanceId = detail::g_nextInstanceId++;
}

Object::~Object() {
    auto& slots = detail::ObjectSlots();
    if (_slot < slots.size() && slots[_slot].generation == _generation) {
        slots[_slot] = {};
        detail::FreeSlots().push_back(_slot);
    }
}

}  // namespace engine
