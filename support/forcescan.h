// The scans a test program runs: its own choosescan (forcescan.cpp), linked
// in place of the conversion's, names the scans that the program forces,
// and else those that HEADLINE_TEST_SCAN names (portable or sse2), and else
// the processor's, as the plug-in would take them.
#ifndef HEADLINE_SUPPORT_FORCESCAN_H
#define HEADLINE_SUPPORT_FORCESCAN_H

#include <optional>

#include "scanchoice.h"

namespace headline::test {

// From now on the conversion runs `kind`, or with nullopt what it ran
// before the first call; `kind` must be one the processor runs.
void forcescan(std::optional<scankind> kind);

// The scans the conversion runs now.
scankind forcedscan();

// Its name, for messages.
const char* scanname(scankind kind);

}  // namespace headline::test

#endif
