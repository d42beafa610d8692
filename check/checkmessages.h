// What the check says, in the catalog's words (messages.h), in the user's
// language: what a finding means for the headline, the note of the
// findings not shown, the summary of a list, and why a list could not be
// read.
#ifndef HEADLINE_CHECK_CHECKMESSAGES_H
#define HEADLINE_CHECK_CHECKMESSAGES_H

#include <cstdint>
#include <string>

#include "checkcodepage.h"
#include "finding.h"

namespace headline {

// The finding, naming what the headline will show.
std::string describefinding(const finding& f, const checkcodepage& page);

// "N more warnings not shown".
std::string describenotshown(std::uint64_t notshown);

// "N lines, M warnings (code page P)".
std::string describesummary(const checkcounts& counts, const checkcodepage& page);

enum class unreadable {
    missing,        // no such file
    nolookup,       // the system cannot look it up; `systemtext` says why
    folder,
    notregular,     // a FIFO, a device: no length to read it by
    toolarge,       // for memory
    noopen,         // it cannot be opened; `systemtext` says why
    notreadwhole,   // a read came up short, or it changed while it was read
};

// Why a list could not be read.
std::string describeunreadable(unreadable why, const char* systemtext = "");

}  // namespace headline

#endif
