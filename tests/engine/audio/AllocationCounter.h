#pragma once
// Counts heap allocations made on the calling thread while an AllocationCounter is alive
// (this test program replaces the global operator new to do so).
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    int Count() const;
};
