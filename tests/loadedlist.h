// A list in memory as readlist gives it, for feeding formatlist directly.
#ifndef HEADLINE_TESTS_LOADEDLIST_H
#define HEADLINE_TESTS_LOADEDLIST_H

#include <cstring>
#include <memory>
#include <string>

#include "convertlist.h"

namespace headline::test {

// The bytes and two zero bytes.
inline bytes loadlist(const std::string& content) {
    bytes list;
    list.data = std::make_unique<char[]>(content.size() + 2);
    std::memcpy(list.data.get(), content.data(), content.size());
    list.length = content.size();
    return list;
}

}  // namespace headline::test

#endif
