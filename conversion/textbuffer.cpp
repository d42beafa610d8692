// The conversion's buffers: taken, filled with a text, fitted to it
// (textbuffer.h).
#include "textbuffer.h"

#include <cstring>

namespace headline {
bytes allocatebuffer(std::size_t size, const textallocator& with) noexcept {
    return {std::unique_ptr<char[], releaser>(static_cast<char*>(with.allocate(size)), releaser{&with}), 0};
}

std::optional<bytes> maketext(const char* from, std::size_t length, const textallocator& with) noexcept {
    if (length == static_cast<std::size_t>(-1)) return std::nullopt;
    bytes text = allocatebuffer(length + 1, with);
    if (!text.data) return std::nullopt;
    std::memcpy(text.data.get(), from, length);
    text.data[length] = 0;
    text.length = length;
    return text;
}

std::optional<bytes> fittext(bytes text) noexcept {
    const textallocator& with = *text.data.get_deleter().from;
    if (void* cut = with.shrink(text.data.get(), text.length + 1)) {
        (void)text.data.release();  // now `cut`, which may lie elsewhere
        text.data.reset(static_cast<char*>(cut));
        return text;
    }
    return maketext(text.data.get(), text.length, with);  // text's buffer goes on return
}

}  // namespace headline
