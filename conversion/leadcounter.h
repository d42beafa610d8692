// Telling a trail byte from a character's first byte by the run of lead
// bytes before it, with the scans as a template parameter. Floor:
// leadbytes.h, listformat.h. Internal to conversion/: included by
// splitline.h.
#ifndef HEADLINE_CONVERSION_LEADCOUNTER_H
#define HEADLINE_CONVERSION_LEADCOUNTER_H

#include <bit>

#include "leadbytes.h"
#include "listformat.h"

namespace headline {

// Tells the second byte of a double-byte character from a character's
// first, in a buffer that starts at `begin`. A byte outside the lead set
// always ends a character, so only the run of lead bytes right before a
// byte matters: it pairs up from its start, and an odd run leaves the byte
// as its trail byte.
template <typename scan>
class leadcounter {
public:
    leadcounter(const byte* begin, const leadbyteset& lead) : runs_(begin, lead), lead_(&lead) {}

    const leadbyteset& set() const { return *lead_; }

    // True when `at` is a trail byte, given that `from` <= `at` begins a
    // character and is the list's start or follows a TAB or LF.
    bool istrailbyte(const byte* from, const byte* at) const {
        // Cost: a loop back over the run would test and branch once per
        // lead byte, at every TAB, mispredicted where runs vary in length.
        // Trick: with SSE2 the 16 bytes before `at` are tested at once,
        // where the list has them, as one range of values (code page 932's
        // two by an XOR, leadbyteset::folds), and the run ends at the
        // highest of them that is not a lead byte: an odd run leaves it at
        // an even bit. Only a run of 16 or more goes on a byte at a time.
        const byte* p = at;
        if (runs_.covers(at)) {
            const unsigned others = runs_.others(at);
            if (others != 0) return (std::countl_zero(others) & 1) != 0;
            p = at - 16;
        }
        while (p > from && lead_->contains(p[-1])) --p;
        return ((at - p) & 1) != 0;
    }

private:
    typename scan::leadruns runs_;
    const leadbyteset* lead_;
};

}  // namespace headline

#endif
