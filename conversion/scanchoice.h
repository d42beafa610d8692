// Which scans split a list. A 32-bit x86 processor may lack SSE2, so the
// loops that split a list are built for both scans wherever SSE2 can be
// had, and each list runs with the scans that choosescan names.
#ifndef HEADLINE_CONVERSION_SCANCHOICE_H
#define HEADLINE_CONVERSION_SCANCHOICE_H

#if defined(__i386__) && defined(__GNUC__) && !defined(__SSE2__)
#include <cpuid.h>
#endif

namespace headline {

enum class scankind {
    portable,  // a word at a time, on any processor (portablescan.h)
    sse2,      // sixteen bytes at a time (sse2scan.h)
};

// Whether this build has `kind` and this processor can run it.
inline bool canrunscan(scankind kind) {
    if (kind == scankind::portable) return true;
#if defined(__SSE2__)
    return true;
#elif defined(__i386__) && defined(__GNUC__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (d & bit_SSE2) != 0;
#else
    return false;
#endif
}

// The fastest scans this processor runs.
inline scankind detectscan() { return canrunscan(scankind::sse2) ? scankind::sse2 : scankind::portable; }

// The scans for the next list: detectscan(), asked once per list. Defined
// alone in choosescan.cpp, so that a test program can link its own in
// place of it and run each scan in one build (support/forcescan.cpp).
scankind choosescan();

}  // namespace headline

#endif
