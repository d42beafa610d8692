#include "countingnew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> live{0};
std::atomic<long> countdown{0};
std::atomic<bool> persistent{false};
std::atomic<bool> happened{false};

bool shouldfail() {
    long n = countdown.load();
    while (n > 0) {
        if (countdown.compare_exchange_weak(n, n - 1)) {
            if (n != 1) return false;
            if (persistent.load()) countdown.store(1);
            happened.store(true);
            return true;
        }
    }
    return false;
}

void* allocate(std::size_t size) noexcept {
    if (shouldfail()) return nullptr;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) ++live;
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    --live;
    std::free(p);
}

}  // namespace

namespace headline::test {

long liveallocations() { return live.load(); }

void failallocation(long nth, bool always) {
    persistent.store(always);
    happened.store(false);
    countdown.store(nth > 0 ? nth : 0);
}

bool allocationfailed() { return happened.load(); }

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
