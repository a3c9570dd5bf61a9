#pragma once
// Counts heap allocations made on the calling thread while counting is on (this test program
// replaces the global operator new to do so, in CountingNew.cpp).
namespace engine::testing {
void StartCountingAllocations();
// Stops counting and returns how many allocations were made since the start.
int StopCountingAllocations();
}  // namespace engine::testing
