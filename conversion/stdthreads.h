// Threads for convertlist from the C++ library, for the programs that have
// them (the tests and the benchmark; the plug-in passes the system's own),
// and a system that has none to give. Header only: the plug-in's build
// never includes it.
#ifndef HEADLINE_CONVERSION_STDTHREADS_H
#define HEADLINE_CONVERSION_STDTHREADS_H

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "threadops.h"

namespace headline {

inline void* startstdthread(const threadtask* task) noexcept {
    try {
        return new std::thread(task->run, task->context);
    } catch (...) {
        return nullptr;
    }
}

inline void joinstdthread(void* thread) noexcept {
    auto* t = static_cast<std::thread*>(thread);
    t->join();
    delete t;
}

inline void yieldstdthread() noexcept { std::this_thread::yield(); }

struct stdevent {
    std::mutex lock;
    std::condition_variable changed;
    bool set = false;
};

inline void* newstdevent() noexcept { return new (std::nothrow) stdevent; }

inline void setstdevent(void* event) noexcept {
    auto* e = static_cast<stdevent*>(event);
    {
        const std::lock_guard<std::mutex> hold(e->lock);
        e->set = true;
    }
    e->changed.notify_one();
}

inline void waitstdevent(void* event) noexcept {
    auto* e = static_cast<stdevent*>(event);
    std::unique_lock<std::mutex> hold(e->lock);
    e->changed.wait(hold, [e] { return e->set; });
    e->set = false;
}

inline void freestdevent(void* event) noexcept { delete static_cast<stdevent*>(event); }

// For every list longer than a piece, so that tests meet the thread with
// small lists.
inline constexpr threadops stdthreads = {startstdthread, joinstdthread, yieldstdthread, newstdevent,
                                         setstdevent,    waitstdevent,  freestdevent,   0};

inline void* startnothread(const threadtask*) noexcept { return nullptr; }

inline constexpr threadops nothreads = {startnothread, joinstdthread, yieldstdthread, newstdevent,
                                        setstdevent,   waitstdevent,  freestdevent,   0};

}  // namespace headline

#endif
