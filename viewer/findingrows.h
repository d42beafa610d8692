// The check pane's rows: what headline --check finds in a list, told by the
// command's own check library (reportlist.h), in the command's words and
// limits. Each row is a finding's "LINE:COLUMN" and "warning: MESSAGE";
// then, as the command ends its report, a note of the findings not shown
// and the summary, with no position.
#ifndef HEADLINE_VIEWER_FINDINGROWS_H
#define HEADLINE_VIEWER_FINDINGROWS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listfileops.h"
#include "listlines.h"

namespace headlineview {

struct findingrow {
    std::string position;  // "LINE:COLUMN", empty for the note and the summary
    std::string message;
    std::uint64_t line = 0;    // of the list, from 1; 0 for the note and the summary
    std::uint64_t column = 0;  // in bytes, from 1
};

// Checks the list at `path` under the system code page's lead bytes, as the
// plug-in reads it. False, with `error` in the command's words, when it
// cannot be read or memory runs out. `read` is the list's status as the
// check found it when it opened the list, as the plug-in takes it (from the
// file's handle, in ticks of 100 ns): a list that changes while it is
// checked fails the check. Empty where it could not open the list. `lines`
// keeps the list's bytes as the check read them, for the line pane: the
// lines of the very version the findings are of. It is left empty where
// the check fails, or the list's lines cannot be indexed (4 GiB or more, or
// no memory for the index).
bool checkintorows(const std::string& path, std::vector<findingrow>& rows, std::string& error,
                   std::optional<headline::liststatus>& read, listlines& lines);

// A row as the command writes it, without the line end.
std::string formatreportline(const std::string& path, const findingrow& row);

}  // namespace headlineview

#endif
