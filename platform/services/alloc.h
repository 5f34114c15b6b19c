// Heap memory for the program and its platform layer: malloc, calloc and realloc with a failure
// switch that test builds (ORV_ALLOC_FAILURE) compile in. The switch makes the Nth allocation made
// through these calls, counted from when it was set, fail once, so that a test can walk every
// allocation of a session in turn. Release builds call the C library directly. Memory is released
// with free.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// malloc, calloc and realloc; nullptr on failure (a failed realloc leaves `p` as it was).
void* AllocMemory(size_t size);
void* AllocZeroed(size_t count, size_t size);
void* ReallocMemory(void* p, size_t size);

// A record of type T built in memory from AllocMemory, nullptr when there is none; release it with
// DeleteRecord (which takes nullptr too).
template <typename T>
T* NewRecord() {
    void* memory = AllocMemory(sizeof(T));
    return memory ? new (memory) T() : nullptr;
}
template <typename T>
void DeleteRecord(T* record) {
    if (!record) return;
    record->~T();
    std::free(record);
}

// Test builds only; elsewhere they do nothing and report 0.
// SetAllocFailure(n): from now on count allocations from 0; the nth (1-based) fails, the others
// succeed. n = 0 counts without failing. The environment variable ORVENDAL_FAIL_ALLOC=N sets the
// switch the first time memory is asked for, for runs of the real program; with
// ORVENDAL_ALLOC_COUNT_FILE=PATH such a run writes the allocations it counted to PATH as it exits.
void SetAllocFailure(long n);
// Allocations counted since the switch was last set.
long AllocCount();
// 1 when the chosen allocation has failed since the switch was last set.
int AllocFailureHappened();
// 1 when this build has the switch.
int AllocFailureBuilt();
