// Buffers of the conversion, taken from an allocator that the caller hands
// in, so that the text can end in the very kind of memory the caller hands
// on (the plug-in's is global memory, which goes to the host as it is).
// Nothing here throws: running out of memory is a null, never an exception.
#ifndef HEADLINE_CONVERSION_TEXTBUFFER_H
#define HEADLINE_CONVERSION_TEXTBUFFER_H

#include <cstddef>
#include <memory>
#include <optional>

namespace headline {

// A byte of a list or a text, compared as unsigned whatever char is.
using byte = unsigned char;

struct textallocator {
    // A buffer of `size` bytes; null when there is no memory.
    void* (*allocate)(std::size_t size) noexcept;
    // The buffer cut to `size` bytes, no more than it has, its bytes kept:
    // where it lies or moved; null when it cannot be, and then the buffer is
    // as it was.
    void* (*shrink)(void* buffer, std::size_t size) noexcept;
    void (*release)(void* buffer) noexcept;
};

// operator new (nothrow) and delete. Its buffers cannot be cut, so shrink
// keeps them as they are; the spare bytes go when the buffer goes.
extern const textallocator heapallocator;

// Gives a buffer back to the allocator it came from.
struct releaser {
    const textallocator* from = nullptr;
    void operator()(char* buffer) const noexcept { from->release(buffer); }
};

// Bytes in a buffer of an allocator's, followed by one zero byte that
// `length` does not count (where the bytes are text).
struct bytes {
    std::unique_ptr<char[], releaser> data;
    std::size_t length = 0;
};

// A buffer of `size` bytes from `with` (length 0); its data is null when
// there is no memory.
bytes allocatebytes(std::size_t size, const textallocator& with) noexcept;

// The `length` bytes at `from` and a zero byte, in a buffer from `with`;
// nullopt when there is no memory.
std::optional<bytes> copytext(const char* from, std::size_t length, const textallocator& with = heapallocator) noexcept;

// Leaves a text in a buffer of exactly its length + 1 bytes: its own buffer
// cut where it can be, else a copy in a new buffer, the old one released.
// Nullopt, with nothing left allocated, when neither can be had.
std::optional<bytes> fittext(bytes text) noexcept;

}  // namespace headline

#endif
