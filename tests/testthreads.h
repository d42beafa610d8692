// Threads for convertlist from the C++ library, and a system that has none
// to give.
#ifndef HEADLINE_TESTS_TESTTHREADS_H
#define HEADLINE_TESTS_TESTTHREADS_H

#include <new>
#include <thread>

#include "threadops.h"

namespace headline::test {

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

inline constexpr threadops stdthreads = {startstdthread, joinstdthread, yieldstdthread};

inline void* startnothread(const threadtask*) noexcept { return nullptr; }

inline constexpr threadops nothreads = {startnothread, joinstdthread, yieldstdthread};

}  // namespace headline::test

#endif
