// An update list's problems: what the conversion will drop or garble in it,
// and why. The list is read with readlist and split by the same code as
// formatlist (splitline.h, listformat.h), so the check sees the lines and
// fields that the headline shows. It changes nothing and holds nothing but
// the list. The check's library (check/), for the headline command and the
// viewer: it throws std::bad_alloc, and the DLL, built without exceptions,
// never compiles it. How the findings are told is reportlist.h's, their
// words checkmessages.h's.
//
// Portable, like the conversion: the code page comes in as an argument.
#ifndef HEADLINE_CHECK_FINDPROBLEMS_H
#define HEADLINE_CHECK_FINDPROBLEMS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "checkcodepage.h"
#include "convertlist.h"
#include "finding.h"
#include "listfileops.h"

namespace headline {

// Where a check's results go.
class findingsink {
public:
    virtual ~findingsink() = default;
    // The findings in the order of the list, as many as the check shows.
    virtual void addfinding(const finding& f) = 0;
    // Whether addline wants every line; asked once, before the first.
    virtual bool wantslines() const { return false; }
    // A line's first and third fields as the headline shows them, cut.
    virtual void addline(std::string_view /*first*/, std::string_view /*third*/) {}
    // The list as the check read it (readlist's bytes), handed over after
    // its last finding, for a caller that shows its lines; dropped if not.
    virtual void keeplist(bytes /*list*/) {}
};

// Checks a loaded list (as readlist gives it; it stays as it is), giving
// `report` the first `shown` findings and counting them all. Throws
// std::bad_alloc when memory runs out.
checkcounts findproblems(const bytes& list, const checkcodepage& page, std::size_t shown, findingsink& report);

// readlist, then findproblems; nullopt when the list cannot be read
// whole, or changed while it was read. Where the list's buffer could not be
// allocated, `nobuffer` (where given) is set: the list is too large to hold
// in memory, which the file looked at afresh would not tell.
std::optional<checkcounts> findproblemsinfile(std::string path, const checkcodepage& page, std::size_t shown,
                                              findingsink& report, const listfileops& ops = stdlistfileops,
                                              bool* nobuffer = nullptr);

}  // namespace headline

#endif
