/*
 * Wraps malloc, calloc and realloc; a build with ORV_ALLOC_FAILURE counts every call and makes the
 * chosen one, set by ORVENDAL_FAIL_ALLOC or SetAllocFailure, return nullptr, so failure paths can
 * be run. Other builds pass straight through and report zero.
 */
#include "platform/services/alloc.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#ifdef ORV_ALLOC_FAILURE

namespace {

std::atomic<long> counted{0};
// 0 fails nothing, since the count reaches 1 at the first call; failed stays set until
// SetAllocFailure.
std::atomic<long> failAt{0};
std::atomic<int> failed{0};
std::atomic<bool> environmentRead{false};

const char* countFile = nullptr;

void WriteCount() {
    if (FILE* f = std::fopen(countFile, "w")) {
        std::fprintf(f, "%ld\n", counted.load());
        std::fclose(f);
    }
}

void ReadEnvironmentOnce() {
    if (environmentRead.exchange(true)) return;
    const char* v = std::getenv("ORVENDAL_FAIL_ALLOC");
    // Text that is not a number gives 0, so nothing fails.
    if (v && *v) failAt = std::strtol(v, nullptr, 10);
    // A run of the real program tells a script how many allocations it made (at a normal exit).
    countFile = std::getenv("ORVENDAL_ALLOC_COUNT_FILE");
    if (countFile && *countFile) std::atexit(WriteCount);
}

// Counts one allocation; true when it is the one chosen to fail.
bool ThisOneFails() {
    ReadEnvironmentOnce();
    // Counting starts at 1: with failAt 3 only the third call fails, and later ones succeed again.
    long n = ++counted;
    if (n != failAt.load()) return false;
    failed = 1;
    return true;
}

}  // namespace

void* AllocMemory(size_t size) {
    return ThisOneFails() ? nullptr : std::malloc(size);
}

void* AllocZeroed(size_t count, size_t size) {
    return ThisOneFails() ? nullptr : std::calloc(count, size);
}

void* ReallocMemory(void* p, size_t size) {
    // On the chosen failure realloc is never called, so p stays the caller's.
    return ThisOneFails() ? nullptr : std::realloc(p, size);
}

void SetAllocFailure(long n) {
    // Marked as read so that the environment cannot later replace n.
    environmentRead = true;
    counted = 0;
    failed = 0;
    failAt = n;
}

long AllocCount() {
    return counted;
}

int AllocFailureHappened() {
    return failed;
}

int AllocFailureBuilt() {
    return 1;
}

#else

void* AllocMemory(size_t size) {
    return std::malloc(size);
}

void* AllocZeroed(size_t count, size_t size) {
    return std::calloc(count, size);
}

void* ReallocMemory(void* p, size_t size) {
    return std::realloc(p, size);
}

void SetAllocFailure(long) {}

long AllocCount() {
    return 0;
}

int AllocFailureHappened() {
    return 0;
}

int AllocFailureBuilt() {
    return 0;
}

#endif
