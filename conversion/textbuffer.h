// The conversion's buffers: bytes in a buffer from a caller's allocator
// (textallocator.h), released to it when they go, and the few things done
// with them. Nothing here throws: running out of memory is a null, never an
// exception. Floor: textallocator.h.
#ifndef HEADLINE_CONVERSION_TEXTBUFFER_H
#define HEADLINE_CONVERSION_TEXTBUFFER_H

#include <cstddef>
#include <memory>
#include <optional>

#include "textallocator.h"

namespace headline {

// Bytes in a buffer of an allocator's, followed by one zero byte that
// `length` does not count (where the bytes are text).
struct bytes {
    std::unique_ptr<char[], releaser> data;
    std::size_t length = 0;
};

// A buffer of `size` bytes from `with` (length 0); its data is null when
// there is no memory.
bytes allocatebuffer(std::size_t size, const textallocator& with) noexcept;

// The `length` bytes at `from` and a zero byte, in a buffer from `with`;
// nullopt when there is no memory.
std::optional<bytes> maketext(const char* from, std::size_t length, const textallocator& with = newallocator) noexcept;

// Leaves a text in a buffer of exactly its length + 1 bytes: its own buffer
// cut where it can be, else a copy in a new buffer, the old one released.
// Nullopt, with nothing left allocated, when neither can be had.
std::optional<bytes> fittext(bytes text) noexcept;

}  // namespace headline

#endif
