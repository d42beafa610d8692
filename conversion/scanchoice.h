// Which scans split a list, all of the choice in this one file: which
// scans the target builds, which of them this processor runs, the scans
// for each list (choosescan), and the running of a loop with them
// (withscan). A 32-bit x86 processor may lack SSE2, so the loops that split
// a list are built for both scans wherever SSE2 can be had, and each list
// runs with the scans that choosescan names.
//
// Ground floor of the scans: standard and compiler headers alone. The
// include order, without cycles: scanchoice.h, then the scans
// (portablescan.h, sse2scan.h, which include it for its macros), then the
// loops that run withscan (convertlist.cpp, the check), which include both.
// This file names the scans by declaration alone, so a loop that runs
// withscan must include them. Internal to conversion/.
#ifndef HEADLINE_CONVERSION_SCANCHOICE_H
#define HEADLINE_CONVERSION_SCANCHOICE_H

// SSE2 where the target always has it (every x86-64). A 32-bit x86 target
// may run where there is none (as Windows XP does): there the loops that
// split a list are built twice from one template, once wholly for SSE2 and
// once without any, and the processor is asked once per list which of the
// two to run (withscan, below). Wherever SSE2 is built, the portable scans are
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

#if HEADLINE_SCAN_SSE2ASKED
#include <cpuid.h>
#endif

namespace headline {

enum class scankind {
    portable,  // a word at a time, on any processor (portablescan.h)
    sse2,      // sixteen bytes at a time (sse2scan.h)
};

// The scans, as the loops take them for their template parameter.
struct portablescan;
#if HEADLINE_SCAN_SSE2
struct sse2scan;
#endif

#if HEADLINE_SCAN_SSE2ASKED
// Whether the processor has the CPUID instruction: whether a program can
// flip the ID flag of EFLAGS (bit 21). Every processor that has it answers
// leaf 1, the features.
inline bool hascpuid() {
    unsigned flipped = 0, before = 0;
    asm("pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl %2, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "popfl"
        : "=&r"(flipped), "=&r"(before)
        : "i"(0x00200000)
        : "cc");
    return ((flipped ^ before) & 0x00200000) != 0;
}
#endif

// Whether this build has `kind` and this processor can run it. Cost: in a
// virtual machine each CPUID traps to the hypervisor, some 3 us, and
// __get_cpuid asks two leaves (the highest, then the features), once per
// list. Trick: the features' leaf alone, where the processor has CPUID.
inline bool canrunscan(scankind kind) {
    if (kind == scankind::portable) return true;
#if HEADLINE_SCAN_SSE2ASKED
    if (!hascpuid()) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(1, a, b, c, d);
    return (d & bit_SSE2) != 0;
#else
    return HEADLINE_SCAN_SSE2 != 0;
#endif
}

// The fastest scans this processor runs.
inline scankind detectscan() { return canrunscan(scankind::sse2) ? scankind::sse2 : scankind::portable; }

// The scans for the next list: detectscan(), asked once per list. Defined
// alone in choosescan.cpp, which is not in the conversion's library: the
// programs that ship or measure link it (the choosescan objects of
// conversion/CMakeLists.txt), and a test program links its own in its
// place, to run each scan in one build (support/forcescan.cpp).
scankind choosescan();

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
