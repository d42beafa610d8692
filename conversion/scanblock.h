// What the scans share: the block of bytes tested at once and its mask of
// places, the place of a mask's lowest bit, the test of a block's tail
// end, and the memory asked for ahead.
// Which scans the target builds is scanchoice.h's. Floor: listformat.h.
// Internal to conversion/: included by the scans (portablescan.h,
// sse2scan.h) and by what takes stops from a block (stopfinder.h).
#ifndef HEADLINE_CONVERSION_SCANBLOCK_H
#define HEADLINE_CONVERSION_SCANBLOCK_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "listformat.h"

namespace headline {

// Asks for the memory a scan reaches soon, fetchahead bytes past p: the
// scans are fast enough that the processor does not always fetch ahead in
// time by itself. The address may lie past the list, so it is formed as an
// integer, not by pointer arithmetic; a prefetch never faults. (Compiled
// for a 32-bit processor without SSE, it is no instruction at all.)
inline constexpr std::size_t fetchahead = 2048;
inline void prefetchahead(const byte* p, std::size_t ahead = fetchahead) {
#if defined(__GNUC__)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + ahead));
#else
    (void)p;
    (void)ahead;
#endif
}

// The places of a block's stops, a bit per byte: a word of the target's
// own size, so that a 32-bit processor need not handle each in halves.
using stopmask = std::conditional_t<sizeof(std::size_t) >= 8, std::uint64_t, std::uint32_t>;
inline constexpr int scanblockbytes = 8 * sizeof(stopmask);

// The place of the lowest bit set in m (not 0). Cost: std::countr_zero
// gives an int, which a 64-bit target widens to an address with an
// instruction of its own, at every stop. Trick: the bit scan itself, whose
// result already has the address's width (bsf, tzcnt where the processor
// has it). On a 32-bit target the compiler's own scan is as short, and
// measured faster.
inline std::size_t lowestbit(stopmask m) {
#if defined(__x86_64__) && defined(__GNUC__)
    std::size_t at;
    asm("rep bsf %1, %0" : "=r"(at) : "r"(m) : "cc");
    return at;
#else
    return static_cast<std::size_t>(std::countr_zero(m));
#endif
}

// Bit i is set where p[i] is below stopceiling (0E), as TAB, LF, CR and
// zero are, for the block from p or the bytes of it before limit.
inline stopmask lowbytestail(const byte* p, const byte* limit) {
    stopmask mask = 0;
    const auto n = std::min<std::ptrdiff_t>(scanblockbytes, limit - p);
    for (std::ptrdiff_t i = 0; i < n; ++i) mask |= stopmask{p[i] < stopceiling} << i;
    return mask;
}

}  // namespace headline

#endif
