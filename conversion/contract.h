// The project's assertion. HEADLINE_ASSERT(condition) states a contract
// that the code relies on and does not test otherwise. It is checked where
// HEADLINE_ASSERTIONS is 1: in debug builds (no NDEBUG), and in the asan
// and fuzz builds, whose presets turn it on (their RelWithDebInfo defines
// NDEBUG, so a plain assert would vanish there). In release builds, the
// DLL's among them, the condition is compiled but never evaluated. Ground
// floor: any file may include this, and it includes nothing of the
// project.
#ifndef HEADLINE_CONVERSION_CONTRACT_H
#define HEADLINE_CONVERSION_CONTRACT_H

#ifndef HEADLINE_ASSERTIONS
#ifdef NDEBUG
#define HEADLINE_ASSERTIONS 0
#else
#define HEADLINE_ASSERTIONS 1
#endif
#endif

#if HEADLINE_ASSERTIONS
#include <cstdio>
#include <cstdlib>

namespace headline {
// Out of line and cold, so that a check costs a test and a branch at most.
[[noreturn, gnu::cold, gnu::noinline]] inline void breakcontract(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: contract broken: %s\n", file, line, condition);
    std::abort();
}
}  // namespace headline

#define HEADLINE_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::headline::breakcontract(#condition, __FILE__, __LINE__))
#else
#define HEADLINE_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

#endif
