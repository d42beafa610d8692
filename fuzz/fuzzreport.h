// The fuzz target's second half: the report of a list (reportlist.h), as the
// command and the viewer tell it, held to what any report must be, on a code
// page chosen by the input's first byte, in memory on every scan and once
// more through a file that fails the way the first byte chooses.
#ifndef HEADLINE_FUZZ_FUZZREPORT_H
#define HEADLINE_FUZZ_FUZZREPORT_H

#include <string>

namespace headline::fuzz {

// Aborts, saying why, where the report of `content` breaks a rule.
void fuzzreport(const std::string& content);

}  // namespace headline::fuzz

#endif
