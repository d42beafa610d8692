// A list in memory as readlist gives it, for feeding formatlist directly,
// and a path as convertlist takes it.
#ifndef HEADLINE_SUPPORT_LOADEDLIST_H
#define HEADLINE_SUPPORT_LOADEDLIST_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convertlist.h"

namespace headline::test {

// The bytes and two zero bytes, in a buffer from `with`.
inline bytes loadlist(const std::string& content, const textallocator& with = newallocator) {
    bytes list = allocatebuffer(content.size() + 2, with);
    if (!list.data) std::abort();  // a test's own memory
    std::memcpy(list.data.get(), content.data(), content.size());
    list.data[content.size()] = list.data[content.size() + 1] = 0;
    list.length = content.size();
    return list;
}

// A path buffer as a host's copy gives it.
inline bytes pathtext(const std::string& path, const textallocator& with = newallocator) {
    auto text = maketext(path.data(), path.size(), with);
    if (!text) std::abort();
    return std::move(*text);
}

}  // namespace headline::test

#endif
