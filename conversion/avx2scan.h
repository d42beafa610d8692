// The SSE2 scans with the skip over quiet strides 32 bytes per step, with
// AVX2. Built where the target is x86 (HEADLINE_SCAN_AVX2, scanchoice.h).
// Floor: scanchoice.h, scanblock.h, sse2scan.h. Internal to conversion/: included by
// the loops that run withscan.
#ifndef HEADLINE_CONVERSION_AVX2SCAN_H
#define HEADLINE_CONVERSION_AVX2SCAN_H

#include "listformat.h"
#include "scanblock.h"
#include "scanchoice.h"
#include "sse2scan.h"

namespace headline {

#if HEADLINE_SCAN_AVX2
// The skip over quiet strides with AVX2 (avx2scan.cpp), from p: a function
// of its own, the only code built for AVX2.
const byte* skipquietavx2(const byte* p, const byte* limit);

// The SSE2 scans, but for the skip over long fields: the loops that take
// them keep the SSE2 scans' code.
struct avx2scan : sse2scan {
    // The first 128 bytes of a quiet run tested as sse2scan::skipquiet
    // tests them, in the loop; only a run quiet past them calls the AVX2
    // skip. Cost: the call, and the AVX2 skip's setup and wider first
    // stride: on realistic lists, whose quiet runs mostly end within 128
    // bytes, calling it at once cost 4-5 % of the rate.
    HEADLINE_SSE2FUNCTION static const byte* skipquiet(const byte* p, const byte* limit) {
        if (limit - p < 128) return findstride(p, limit);
        prefetchahead(p, 2 * fetchahead);
        prefetchahead(p + 64, 2 * fetchahead);
        if (highflags(_mm_min_epu8(least64(p), least64(p + 64))) != 0xFFFF) return findstride(p, limit);
        return skipquietavx2(p + 128, limit);
    }
};
#endif

}  // namespace headline

#endif
