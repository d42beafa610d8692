#include "detectencoding.h"

#include <cstdint>
#include <cstring>

namespace headline {

namespace {
constexpr byte utf8mark[] = {0xEF, 0xBB, 0xBF};
}

std::size_t findbyteordermark(const byte* p, std::size_t length) {
    if (length >= 3 && std::memcmp(p, utf8mark, 3) == 0) return 3;
    if (length >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) return 2;
    return 0;
}

// Text in other code pages fails within a few bytes; ASCII is passed eight
// bytes at a time.
const byte* findutf8(const byte* p, const byte* limit) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highbits = ones * 0x80;
    const byte* first = nullptr;
    for (;;) {
        for (std::uint64_t w; limit - p >= 8; p += 8) {
            std::memcpy(&w, p, sizeof w);
            if (((w | (w - ones)) & highbits) != 0) break;  // a byte from 80, or a zero
        }
        const byte b = *p;
        if (b == 0) return first;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // The second byte's range narrows after E0, ED, F0 and F4: no
        // overlong forms, no surrogates, nothing past U+10FFFF.
        std::size_t n = 0;
        byte low = 0x80;
        byte high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return nullptr;
        }
        // Each byte read is past a byte that is not zero, so still in the list.
        if (p[1] < low || p[1] > high) return nullptr;
        for (std::size_t i = 2; i < n; ++i)
            if ((p[i] & 0xC0) != 0x80) return nullptr;
        if (first == nullptr) first = p;
        p += n;
    }
}

}  // namespace headline
