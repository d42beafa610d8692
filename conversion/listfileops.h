// File access for readlist and convertlist, as a table of functions so that
// tests can make opening, taking the status and reading fail, come up short
// or meet a list that changes, on purpose; and the C runtime's calls behind
// it (listfileops.cpp). Ground floor: standard headers alone.
#ifndef HEADLINE_CONVERSION_LISTFILEOPS_H
#define HEADLINE_CONVERSION_LISTFILEOPS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace headline {

// What the system tells of an open regular file: its length, and when it
// was last written and last changed, in the system's own ticks at the
// finest grain it keeps (0 where it keeps no such time). Taken when a list
// is opened and again after its last read: a writer in between changes at
// least one of them, so a list read as a mix of two lists is never taken
// for one.
struct liststatus {
    std::uint64_t length = 0;
    std::uint64_t written = 0;
    std::uint64_t changed = 0;
    friend bool operator==(const liststatus&, const liststatus&) = default;
};

// An open list file as the table's functions pass it: on Windows the C
// runtime's stream, whose handle the plug-in asks for the status
// (plugin/handlestatus.h); elsewhere a file descriptor. A stream there would
// cost a call: fdopen asks the descriptor's flags (F_GETFL), a system call
// of its own, and allocates, and the list is read in a few large reads
// into buffers of its own, which a stream only passes on. nolistfile is
// none.
#ifdef _WIN32
using listhandle = std::FILE*;
inline constexpr listhandle nolistfile = nullptr;
#else
using listhandle = int;
inline constexpr listhandle nolistfile = -1;
#endif

struct listfileops {
    // Opens for reading in binary mode without waiting for another process
    // (a FIFO with no writer opens at once, and then fails the status);
    // nolistfile on failure.
    listhandle (*open)(const char* path);
    // The status of an open regular file; false when it is not one or the
    // system cannot say.
    bool (*status)(listhandle file, liststatus& status);
    // Reads up to `count` bytes; returns how many arrived: fewer only at
    // the file's end or on an error.
    std::size_t (*read)(listhandle file, void* into, std::size_t count);
    void (*close)(listhandle file);
};

// The C runtime's files, with the system's status of an open file: to the
// nanosecond where the C runtime tells it (POSIX), to the second on
// Windows, whose plug-in asks the file's handle instead (plugin/).
extern const listfileops stdlistfileops;

// Its calls but the status, for a table whose status comes from elsewhere.
listhandle openlistfile(const char* path);
std::size_t readlistfile(listhandle file, void* into, std::size_t count);
void closelistfile(listhandle file);

}  // namespace headline

#endif
