// The allocator seam of the conversion: a table of the calls that give,
// cut and take back its buffers, handed in by the caller, so that the text
// can end in the very kind of memory the caller hands on (the plug-in's is
// global memory, which goes to the host as it is); and operator new's, for
// every other caller. Nothing here throws: running out of memory is a null,
// never an exception. Ground floor: standard headers alone.
#ifndef HEADLINE_CONVERSION_TEXTALLOCATOR_H
#define HEADLINE_CONVERSION_TEXTALLOCATOR_H

#include <cstddef>

namespace headline {

struct textallocator {
    // A buffer of `size` bytes; null when there is no memory.
    void* (*allocate)(std::size_t size) noexcept;
    // The buffer cut to `size` bytes, no more than it has, its bytes kept:
    // where it lies or moved; null when it cannot be, and then the buffer is
    // as it was.
    void* (*shrink)(void* buffer, std::size_t size) noexcept;
    void (*release)(void* buffer) noexcept;
};

// operator new (nothrow) and delete (newallocator.cpp). Its buffers cannot
// be cut, so shrink keeps them as they are; the spare bytes go when the
// buffer goes.
extern const textallocator newallocator;

// Gives a buffer back to the allocator it came from.
struct releaser {
    const textallocator* from = nullptr;
    void operator()(char* buffer) const noexcept { from->release(buffer); }
};

}  // namespace headline

#endif
