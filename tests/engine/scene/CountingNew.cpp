/*
 * Replaces the program's global operator new and delete with versions over malloc and free, and
 * adds to a per-thread tally when the allocating thread has counting on. Starting zeroes the tally
 * and raises the flag; stopping lowers the flag and returns the tally. Frees don't lower it.
 */
#include "CountingNew.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
}  // namespace

namespace engine::testing {
void StartCountingAllocations() {
    t_allocations = 0;
    t_counting = true;
}
int StopCountingAllocations() {
    t_counting = false;
    return t_allocations;
}
}  // namespace engine::testing

void* operator new(std::size_t size) {
    if (t_counting) ++t_allocations;
    // malloc(0) may return null, which would look like a failure here, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The scalar form does the counting, so an array allocation counts once.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The standard library's temporary buffers come through the nothrow forms: they must pair
// with the same malloc and free as the rest.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
