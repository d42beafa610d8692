// What the check finds in a list, one finding at a place, and what it
// counts of a whole list.
#ifndef HEADLINE_CHECK_FINDING_H
#define HEADLINE_CHECK_FINDING_H

#include <cstdint>

namespace headline {

enum class findingkind {
    byteordermark,    // the list starts with one: `length` 3 for UTF-8, 2 for UTF-16
    utf8,             // the list is UTF-8 with multi-byte characters; at the first
    trailtab,         // a TAB taken as a trail byte in `field` after `lead`; `runson` as below
    badtrail,         // in `field`, the lead byte `lead` and `next`, which cannot follow it
    leadendsfield,    // `field` ends in the lead byte `lead`, without a second byte
    leadisnofield,    // a lone lead byte `lead` ends the text; it would have been `field`
    cutfield,         // `field` is `length` bytes; the headline keeps `kept`
    missingfield,     // the line has only `field` fields (0, 1 or 2)
    lostaftercr,      // a CR ends the text; `length` bytes after it are lost, `crs` of them CRs
    zerobyte,         // a zero byte ends the list; `length` bytes from it on are ignored
};

struct finding {
    findingkind kind = findingkind::missingfield;
    std::uint64_t line = 0;    // from 1: the LFs before it, plus 1
    std::uint64_t column = 0;  // in bytes, from 1
    int field = 0;             // 1, 2 or 3, as the conversion counts fields
    std::uint64_t length = 0;
    std::uint64_t kept = 0;
    std::uint64_t crs = 0;
    bool runson = false;  // trailtab: the field runs on into the next one
    unsigned char lead = 0;
    unsigned char next = 0;
};

struct checkcounts {
    std::uint64_t lines = 0;     // of headline text
    std::uint64_t findings = 0;  // all of them, shown or not
};

}  // namespace headline

#endif
