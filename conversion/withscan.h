// Running a loop with the scans chosen for the list (scanchoice.h): on a
// 32-bit x86 target, where the processor may lack SSE2, the loop runs
// built wholly for SSE2 on a stack aligned for it, or without SSE2.
// Internal to conversion/: included by the loops that split a list
// (convertlist.cpp and the check).
#ifndef HEADLINE_CONVERSION_WITHSCAN_H
#define HEADLINE_CONVERSION_WITHSCAN_H

#include "portablescan.h"
#include "scanchoice.h"
#include "scanblock.h"
#include "sse2scan.h"

namespace headline {

#if HEADLINE_SCAN_SSE2ASKED
// Runs a loop with the SSE2 scans, compiled wholly for SSE2: every call in
// it that can be is inlined, and so compiled for SSE2 too (the scans, the
// lead count, the copies of fields), while the same functions called from
// the portable loop stay free of it.
template <typename loop>
[[gnu::target("sse2"), gnu::flatten, gnu::noinline]] auto runsse2(loop& run) {
    return run.template operator()<sse2scan>();
}

// runsse2 on a stack aligned to 16 bytes. GCC's code counts on that
// alignment, and code for SSE2 keeps vectors on the stack, where a
// misaligned one faults; but a host built by another compiler keeps the
// stack aligned to 4 bytes only. So the stack is aligned here, once per
// list, by a function of its own: inlined, it would not be.
template <typename loop>
[[gnu::force_align_arg_pointer, gnu::noinline]] auto alignrunsse2(loop& run) {
    return runsse2(run);
}
#endif

// Runs `run`, a generic lambda that takes the scans as its template
// parameter, with the scans that choosescan names for this list.
template <typename loop>
auto withscan(loop&& run) {
#if HEADLINE_SCAN_SSE2
    if (choosescan() == scankind::sse2) {
#if HEADLINE_SCAN_SSE2ASKED
        return alignrunsse2(run);
#else
        return run.template operator()<sse2scan>();
#endif
    }
#endif
    return run.template operator()<portablescan>();
}

}  // namespace headline

#endif
