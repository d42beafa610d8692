// File access for readlist, as a table of functions so that tests can make
// opening, taking the length and reading fail or come up short on purpose.
#ifndef HEADLINE_CONVERSION_LISTFILE_H
#define HEADLINE_CONVERSION_LISTFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace headline {

struct listfileops {
    // Opens for reading in binary mode ("rb"); null on failure.
    std::FILE* (*open)(const char* path);
    // The length of an open regular file; false when it cannot be taken
    // (not a regular file, or the system cannot say).
    bool (*length)(std::FILE* file, std::uint64_t& length);
    // Reads up to `count` bytes; returns how many arrived.
    std::size_t (*read)(std::FILE* file, void* into, std::size_t count);
    void (*close)(std::FILE* file);
};

// The C runtime's stdio.
extern const listfileops stdlistfileops;

}  // namespace headline

#endif
