// The code page a list is checked for: its lead byte set, as the
// conversion takes it, and the bytes that may follow a lead byte, from a
// table of the double-byte code pages whose rules are known.
#ifndef HEADLINE_CHECK_CHECKCODEPAGE_H
#define HEADLINE_CHECK_CHECKCODEPAGE_H

#include <array>

#include "leadbytes.h"

namespace headline {

// Where the second bytes are known (code pages 932, 936, 949 and 950), only
// those follow a lead byte; elsewhere any byte may.
class checkcodepage {
public:
    checkcodepage(unsigned number, const leadbyteset& lead);

    unsigned number() const { return number_; }
    const leadbyteset& lead() const { return lead_; }
    // Whether `b` may be the second byte of a character.
    bool followslead(unsigned char b) const { return trail_[b]; }

private:
    unsigned number_;
    leadbyteset lead_;
    std::array<bool, 256> trail_{};
};

}  // namespace headline

#endif
