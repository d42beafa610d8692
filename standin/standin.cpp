#include "standinhooks.h"

#include "failurecountdown.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// The bookkeeping's own memory comes from malloc, not operator new, so
// that a test program failing or counting its operator new sees only what
// the plug-in does.
template <typename T>
struct mallocator {
    using value_type = T;
    mallocator() = default;
    template <typename U>
    mallocator(const mallocator<U>&) {}
    T* allocate(std::size_t n) {
        if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <typename U>
    bool operator==(const mallocator<U>&) const { return true; }
};

using blockmap = std::unordered_map<void*, SIZE_T, std::hash<void*>, std::equal_to<void*>,
                                    mallocator<std::pair<void* const, SIZE_T>>>;

// Live blocks and their usable sizes. A lock keeps it sound when hosts
// call from several threads, as they may.
std::mutex livelock;
blockmap& liveblocks() {
    static auto* blocks = new (std::malloc(sizeof(blockmap))) blockmap;  // outlives every static destructor
    return *blocks;
}

headline::test::failurecountdown allocfailures;  // GlobalAlloc and GlobalReAlloc together
std::atomic<bool> locksrefused{false};

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (flags != GMEM_FIXED || allocfailures.shouldfail()) return nullptr;
    if (bytes > static_cast<SIZE_T>(-1) - 8) return nullptr;
    const SIZE_T usable = (bytes + 7) & ~static_cast<SIZE_T>(7);
    void* block = std::malloc(usable == 0 ? 8 : usable);
    if (block == nullptr) return nullptr;
    try {
        const std::lock_guard<std::mutex> hold(livelock);
        liveblocks().emplace(block, usable);
    } catch (...) {
        std::free(block);
        return nullptr;
    }
    return block;
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
    if (flags != 0 || allocfailures.shouldfail()) return nullptr;
    const std::lock_guard<std::mutex> hold(livelock);
    const auto found = liveblocks().find(block);
    if (found == liveblocks().end() || bytes > found->second) return nullptr;
    found->second = (bytes + 7) & ~static_cast<SIZE_T>(7);  // the rest stays allocated
    return block;
}

void* WINAPI GlobalLock(HGLOBAL block) {
    if (locksrefused.load()) return nullptr;
    const std::lock_guard<std::mutex> hold(livelock);
    return liveblocks().count(block) != 0 ? block : nullptr;
}

BOOL WINAPI GlobalUnlock(HGLOBAL) { return FALSE; }

HGLOBAL WINAPI GlobalFree(HGLOBAL block) {
    {
        const std::lock_guard<std::mutex> hold(livelock);
        if (liveblocks().erase(block) == 0) return block;
    }
    std::free(block);
    return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL block) {
    const std::lock_guard<std::mutex> hold(livelock);
    const auto found = liveblocks().find(block);
    return found != liveblocks().end() ? found->second : 0;
}

UINT WINAPI GetACP(void) { return 932; }

BOOL WINAPI GetCPInfo(UINT codepage, CPINFO* info) {
    if (codepage != 932 || info == nullptr) return FALSE;
    std::memset(info, 0, sizeof *info);
    info->MaxCharSize = 2;
    info->DefaultChar[0] = '?';
    const BYTE ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
    std::memcpy(info->LeadByte, ranges, sizeof ranges);
    return TRUE;
}

long standinliveblocks(void) {
    const std::lock_guard<std::mutex> hold(livelock);
    return static_cast<long>(liveblocks().size());
}

void standinfailalloc(long nth, int persistent) { allocfailures.arm(nth, persistent != 0); }

int standinallocfailed(void) { return allocfailures.happened() ? 1 : 0; }

void standinfaillock(int on) { locksrefused.store(on != 0); }

}  // extern "C"
