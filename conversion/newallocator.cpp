// The operator-new allocator (textallocator.h). A file of its own, so that
// a program that hands in its own allocator links no operator new through
// the conversion.
#include <new>

#include "textallocator.h"

namespace headline {
namespace {

void* allocatenew(std::size_t size) noexcept { return ::operator new(size, std::nothrow); }
void* keepbuffer(void* buffer, std::size_t) noexcept { return buffer; }
void releasenew(void* buffer) noexcept { ::operator delete(buffer); }

}  // namespace

const textallocator newallocator = {allocatenew, keepbuffer, releasenew};

}  // namespace headline
