#include "standinhooks.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>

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

std::atomic<long> failcountdown{0};
std::atomic<bool> failpersistent{false};
std::atomic<bool> failhappened{false};
std::atomic<bool> locksrefused{false};
std::atomic<bool> threadsrefused{false};
std::atomic<long> threadsstarted{0};

// What a handle stands for: a thread or an event, of POSIX threads, kept
// in malloc'd memory. Like the blocks' bookkeeping, they make no C++
// allocation that a test could take for the plug-in's.
enum class handlekind { thread, event };

struct standinthread {
    handlekind kind;  // first in both, to tell them apart
    pthread_t thread;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
    bool joined;
};

struct standinevent {
    handlekind kind;
    pthread_mutex_t lock;
    pthread_cond_t changed;
    bool set;
};

handlekind kindof(HANDLE object) { return *static_cast<const handlekind*>(object); }

void* runthread(void* handle) {
    auto* t = static_cast<standinthread*>(handle);
    t->start(t->parameter);
    return nullptr;
}

bool allocshouldfail() {
    long n = failcountdown.load();
    while (n > 0) {
        if (failcountdown.compare_exchange_weak(n, n - 1)) {
            if (n != 1) return false;
            if (failpersistent.load()) failcountdown.store(1);
            failhappened.store(true);
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (flags != GMEM_FIXED || allocshouldfail()) return nullptr;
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
    if (flags != 0 || allocshouldfail()) return nullptr;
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

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD flags, DWORD* id) {
    if (attributes != nullptr || start == nullptr || (flags & ~STACK_SIZE_PARAM_IS_A_RESERVATION) != 0) return nullptr;
    if (threadsrefused.load()) return nullptr;
    auto* handle = static_cast<standinthread*>(std::malloc(sizeof(standinthread)));
    if (handle == nullptr) return nullptr;
    *handle = {handlekind::thread, pthread_t{}, start, parameter, false};
    if (pthread_create(&handle->thread, nullptr, runthread, handle) != 0) {
        std::free(handle);
        return nullptr;
    }
    const long number = ++threadsstarted;
    if (id != nullptr) *id = static_cast<DWORD>(number);
    return handle;
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualreset, BOOL initialstate, const char* name) {
    if (attributes != nullptr || manualreset != FALSE || name != nullptr) return nullptr;
    auto* event = static_cast<standinevent*>(std::malloc(sizeof(standinevent)));
    if (event == nullptr) return nullptr;
    event->kind = handlekind::event;
    event->set = initialstate != FALSE;
    if (pthread_mutex_init(&event->lock, nullptr) != 0) {
        std::free(event);
        return nullptr;
    }
    if (pthread_cond_init(&event->changed, nullptr) != 0) {
        pthread_mutex_destroy(&event->lock);
        std::free(event);
        return nullptr;
    }
    return event;
}

BOOL WINAPI SetEvent(HANDLE object) {
    if (object == nullptr || kindof(object) != handlekind::event) return FALSE;
    auto* event = static_cast<standinevent*>(object);
    pthread_mutex_lock(&event->lock);
    event->set = true;
    pthread_cond_signal(&event->changed);
    pthread_mutex_unlock(&event->lock);
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    if (object == nullptr || milliseconds != INFINITE) return WAIT_FAILED;
    if (kindof(object) == handlekind::event) {
        auto* event = static_cast<standinevent*>(object);
        pthread_mutex_lock(&event->lock);
        while (!event->set) pthread_cond_wait(&event->changed, &event->lock);
        event->set = false;
        pthread_mutex_unlock(&event->lock);
        return WAIT_OBJECT_0;
    }
    auto* handle = static_cast<standinthread*>(object);
    if (!handle->joined) {
        if (pthread_join(handle->thread, nullptr) != 0) return WAIT_FAILED;
        handle->joined = true;
    }
    return WAIT_OBJECT_0;
}

BOOL WINAPI CloseHandle(HANDLE object) {
    if (object == nullptr) return FALSE;
    if (kindof(object) == handlekind::event) {
        auto* event = static_cast<standinevent*>(object);
        pthread_cond_destroy(&event->changed);
        pthread_mutex_destroy(&event->lock);
        std::free(event);
        return TRUE;
    }
    auto* handle = static_cast<standinthread*>(object);
    if (!handle->joined) return FALSE;
    std::free(handle);
    return TRUE;
}

BOOL WINAPI SwitchToThread(void) {
    sched_yield();
    return TRUE;
}

long standinliveblocks(void) {
    const std::lock_guard<std::mutex> hold(livelock);
    return static_cast<long>(liveblocks().size());
}

void standinfailalloc(long nth, int persistent) {
    failpersistent.store(persistent != 0);
    failhappened.store(false);
    failcountdown.store(nth > 0 ? nth : 0);
}

int standinallocfailed(void) { return failhappened.load() ? 1 : 0; }

void standinfaillock(int on) { locksrefused.store(on != 0); }

void standinfailthreads(int on) { threadsrefused.store(on != 0); }

long standinthreadsstarted(void) { return threadsstarted.load(); }

}  // extern "C"
