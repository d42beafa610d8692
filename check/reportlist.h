// How a list's check is told, the same in the headline command and in the
// viewer's check pane: a warning for each of the first findings, a note of
// those not shown, and a summary line; or, where the list cannot be read,
// why. Each line as the command writes it is "LIST:LINE:COLUMN: MESSAGE",
// or "LIST: MESSAGE" for a line without a place.
#ifndef HEADLINE_CHECK_REPORTLIST_H
#define HEADLINE_CHECK_REPORTLIST_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "checkcodepage.h"
#include "listfileops.h"
#include "textbuffer.h"

namespace headline {

// Warnings told of one list; the rest are counted in the note.
inline constexpr std::size_t shownperlist = 100;

enum class reportkind { warning, note, summary, error };

struct reportline {
    reportkind kind = reportkind::summary;
    std::uint64_t line = 0;  // a warning's place, from 1; 0 for the other kinds
    std::uint64_t column = 0;
    std::string words;  // what follows the kind's prefix
};

// A warning's "LINE:COLUMN"; empty for a line without a place.
std::string placeof(const reportline& l);
// The line's words after its kind: "warning: ...", "note: ...", the
// summary alone, "error: ...".
std::string messageof(const reportline& l);
// The line as the command writes it, without the line end.
std::string formatreportline(const std::string& list, const std::string& place, const std::string& message);
std::string formatreportline(const std::string& list, const reportline& l);

// Where the lines of a list's report go, in order.
class reportsink {
public:
    virtual ~reportsink() = default;
    virtual void tell(const reportline& l) = 0;
    // The list's bytes as the check read them, after its warnings and
    // before the note and the summary (findingsink::keeplist).
    virtual void keeplist(bytes /*list*/) {}
};

// Checks the list at `path` for `page`, telling `out` each line in order:
// the warnings (at most shownperlist), the note where there were more, and
// the summary; the findings counted. Where the list cannot be read whole or
// memory runs out: after any warnings told, one error line, and nullopt.
// Memory running out while the list is checked is told as that error;
// anything else `out` throws, and std::bad_alloc while the error itself is
// told, passes on to the caller.
std::optional<std::uint64_t> reportlist(const std::string& path, const checkcodepage& page, reportsink& out,
                                        const listfileops& ops = stdlistfileops);

}  // namespace headline

#endif
