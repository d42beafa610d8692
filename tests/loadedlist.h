// A list in memory as readlist gives it, for feeding formatlist directly;
// a path as convertlist takes it; and a list file in memory that
// convertlist reads through its file access.
#ifndef HEADLINE_TESTS_LOADEDLIST_H
#define HEADLINE_TESTS_LOADEDLIST_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convertlist.h"

namespace headline::test {

// The bytes and two zero bytes, in a buffer from `with`.
inline bytes loadlist(const std::string& content, const textallocator& with = heapallocator) {
    bytes list = allocatebytes(content.size() + 2, with);
    if (!list.data) std::abort();  // a test's own memory
    std::memcpy(list.data.get(), content.data(), content.size());
    list.data[content.size()] = list.data[content.size() + 1] = 0;
    list.length = content.size();
    return list;
}

// A path buffer as a host's copy gives it.
inline bytes pathtext(const std::string& path, const textallocator& with = heapallocator) {
    auto text = copytext(path.data(), path.size(), with);
    if (!text) std::abort();
    return std::move(*text);
}

// File access to `content`, whatever the path, that stops delivering after
// `delivers` bytes in all and counts the reads. One such file at a time.
struct memoryfile {
    static inline std::string content;
    static inline std::size_t delivers = SIZE_MAX;
    static inline std::size_t position = 0;
    static inline int reads = 0;

    static listfileops ops(std::string list, std::size_t cap = SIZE_MAX) {
        content = std::move(list);
        delivers = cap;
        position = 0;
        reads = 0;
        return {
            [](const char*) { return reinterpret_cast<std::FILE*>(&content); },
            [](std::FILE*, std::uint64_t& n) {
                n = content.size();
                return true;
            },
            [](std::FILE*, void* into, std::size_t count) {
                ++reads;
                const std::size_t n = std::min({count, content.size() - position, delivers - std::min(delivers, position)});
                std::memcpy(into, content.data() + position, n);
                position += n;
                return n;
            },
            [](std::FILE*) {},
        };
    }
};

}  // namespace headline::test

#endif
