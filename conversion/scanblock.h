// Which scans this target builds, and what the scans share: the block of
// bytes tested at once and its mask of places, the test of a block's tail
// end, and the memory asked for ahead. Internal to conversion/: included by
// the scans (portablescan.h, sse2scan.h) and what runs them.
#ifndef HEADLINE_CONVERSION_SCANBLOCK_H
#define HEADLINE_CONVERSION_SCANBLOCK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// SSE2 where the target always has it (every x86-64). A 32-bit x86 target
// may run where there is none (as Windows XP does): there the loops that
// split a list are built twice from one template, once wholly for SSE2 and
// once without any, and the processor is asked once per list which of the
// two to run (withscan). Wherever SSE2 is built, the portable scans are
// built beside it, so that the tests run both in one program.
//
// A 32-bit build whose compiler may use SSE2 anywhere (-msse2, or a
// -march of a processor that has it) would leave nothing to choose: every
// loop would carry SSE2, and the plug-in would fault on the processors
// without it that it is meant for. Such a build stops here, unless it says
// that it means to run only where SSE2 is (HEADLINE_ASSUMESSE2).
#if defined(__i386__) && defined(__SSE2__) && !defined(HEADLINE_ASSUMESSE2)
#error "This 32-bit x86 build lets the compiler use SSE2 everywhere (-msse2 or a -march that has it), which would remove the choice of scans at run time and make the plug-in fault on processors without SSE2. Build without it, or define HEADLINE_ASSUMESSE2 for a build that runs only on processors with SSE2."
#endif
#if defined(__SSE2__)
#define HEADLINE_SCAN_SSE2 1
#define HEADLINE_SCAN_SSE2ASKED 0
#define HEADLINE_SSE2FUNCTION
#include <emmintrin.h>
#elif defined(__i386__) && defined(__GNUC__)
#define HEADLINE_SCAN_SSE2 1
#define HEADLINE_SCAN_SSE2ASKED 1
#define HEADLINE_SSE2FUNCTION [[gnu::target("sse2")]]
#include <emmintrin.h>
#else
#define HEADLINE_SCAN_SSE2 0
#define HEADLINE_SCAN_SSE2ASKED 0
#endif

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
inline constexpr int blockbytes = 8 * sizeof(stopmask);

// Bit i is set where p[i] is below stopceiling (0E), as TAB, LF, CR and
// zero are, for the block from p or the bytes of it before limit.
inline stopmask lowbytestail(const byte* p, const byte* limit) {
    stopmask mask = 0;
    const auto n = std::min<std::ptrdiff_t>(blockbytes, limit - p);
    for (std::ptrdiff_t i = 0; i < n; ++i) mask |= stopmask{p[i] < stopceiling} << i;
    return mask;
}

}  // namespace headline

#endif
