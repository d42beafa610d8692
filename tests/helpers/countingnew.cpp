/*
 * Each operator new defined here goes through allocate and each delete through release, so one
 * counter and one failure countdown serve the plain, array and nothrow forms alike. The throwing
 * forms turn a null from allocate into bad_alloc; the nothrow forms hand it on.
 */
#include "countingnew.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "failurecountdown.h"

namespace {

std::atomic<long> live{0};
headline::test::failurecountdown failures;

void* allocate(std::size_t size) noexcept {
    if (failures.shouldfail()) return nullptr;
    // malloc(0) may return null, which would pass for a failed allocation; asking for one byte
    // avoids that.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) ++live;
    return p;
}

void release(void* p) noexcept {
    // Deleting null is legal and was never counted, so it must not lower live.
    if (p == nullptr) return;
    --live;
    std::free(p);
}

}  // namespace

namespace headline::test {

long liveallocations() { return live.load(); }

void failallocation(long nth, bool persistent) { failures.arm(nth, persistent); }

bool allocationfailed() { return failures.happened(); }

}  // namespace headline::test

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
