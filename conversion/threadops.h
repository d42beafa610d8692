// Threads for reading a list while it is formatted, as a table of
// functions: the plug-in passes the system's own, tests pass theirs or ones
// that fail on purpose. Without them, the list is read between its lines.
#ifndef HEADLINE_CONVERSION_THREADOPS_H
#define HEADLINE_CONVERSION_THREADOPS_H

#include <cstddef>

namespace headline {

// What a thread is to run: run(context). It stays where it is, unchanged,
// until the thread has been joined.
struct threadtask {
    void (*run)(void* context);
    void* context;
};

struct threadops {
    // Runs the task on a new thread; null when no thread can be had.
    void* (*start)(const threadtask* task) noexcept;
    // Waits until the thread has ended, then releases it.
    void (*join)(void* thread) noexcept;
    // Gives the processor to another thread for a moment.
    void (*yield)() noexcept;
    // An event that one thread sets and another waits for: once set, it
    // lets one wait through and is clear again. Null when none can be had.
    void* (*newevent)() noexcept;
    void (*setevent)(void* event) noexcept;
    // Returns once the event is set, clearing it.
    void (*waitevent)(void* event) noexcept;
    void (*freeevent)(void* event) noexcept;
    // Lists shorter than this many bytes are read between the lines: on
    // them, starting a thread and handing pieces over costs more than it
    // saves.
    std::size_t minsize;
};

}  // namespace headline

#endif
