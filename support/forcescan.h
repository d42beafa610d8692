// The scans a test program runs: its own choosescan (forcescan.cpp), linked
// in place of the conversion's, names the scans that the program forces,
// and else those that HEADLINE_TEST_SCAN names (portable, sse2 or avx2),
// and else the processor's, as the plug-in would take them for the list.
#ifndef HEADLINE_SUPPORT_FORCESCAN_H
#define HEADLINE_SUPPORT_FORCESCAN_H

#include <optional>
#include <vector>

#include "scanchoice.h"

namespace headline::test {

// From now on the conversion runs `kind`, or with nullopt what it ran
// before the first call; `kind` must be one the processor runs.
void forcescan(std::optional<scankind> kind);

// The scans the conversion runs now, if forced; else those it ran last.
scankind forcedscan();

// Every scan this processor and build run, asked once: each input of the
// fuzz target runs on all of them.
const std::vector<scankind>& runnablescans();

// The exit status of a program told by HEADLINE_TEST_SCAN to run scans
// that this processor or build cannot: the tests take it as skipped.
inline constexpr int skippedexit = 77;

// Its name, for messages.
const char* scanname(scankind kind);

}  // namespace headline::test

#endif
