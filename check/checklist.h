// Checking an update list: what the conversion will drop or garble in it,
// and why. The list is read with readlist and split by the same code as
// formatlist (splitline.h, listrules.h), so the check sees the lines and
// fields that the headline shows. It changes nothing and holds nothing but
// the list. The library listcheck, for the headline command alone: it
// throws std::bad_alloc, and the DLL, built without exceptions, never
// compiles it.
//
// Portable, like the conversion: the code page comes in as an argument.
#ifndef HEADLINE_CHECK_CHECKLIST_H
#define HEADLINE_CHECK_CHECKLIST_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convertlist.h"
#include "leadbytes.h"
#include "listfile.h"

namespace headline {

// The code page a list is checked for: its lead byte set, as the conversion
// takes it, and the bytes that may follow a lead byte where they are known
// (the double-byte code pages 932, 936, 949 and 950).
class checkcodepage {
public:
    checkcodepage(unsigned number, const leadbyteset& lead);

    unsigned number() const { return number_; }
    const leadbyteset& lead() const { return lead_; }
    // Whether `b` may be the second byte of a character; any byte may where
    // the code page's rules are not known.
    bool followslead(unsigned char b) const { return trail_[b]; }

private:
    unsigned number_;
    leadbyteset lead_;
    std::array<bool, 256> trail_{};
};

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

// The finding in plain English, naming what the headline will show.
std::string describefinding(const finding& f, const checkcodepage& page);

// Where a check's results go.
class checkreport {
public:
    virtual ~checkreport() = default;
    // The findings in the order of the list, as many as the check shows.
    virtual void addfinding(const finding& f) = 0;
    // Whether addline wants every line; asked once, before the first.
    virtual bool wantslines() const { return false; }
    // A line's first and third fields as the headline shows them, cut.
    virtual void addline(std::string_view /*first*/, std::string_view /*third*/) {}
};

struct checkcounts {
    std::uint64_t lines = 0;     // of headline text
    std::uint64_t findings = 0;  // all of them, shown or not
};

// Checks a loaded list (as readlist gives it; it stays as it is), giving
// `report` the first `shown` findings and counting them all. Throws
// std::bad_alloc when memory runs out.
checkcounts checkloadedlist(const bytes& list, const checkcodepage& page, std::size_t shown, checkreport& report);

// readlist, then checkloadedlist; nullopt when the list cannot be read.
std::optional<checkcounts> checklist(std::string path, const checkcodepage& page, std::size_t shown,
                                     checkreport& report, const listfileops& ops = stdlistfileops);

}  // namespace headline

#endif
