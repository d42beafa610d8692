/*
 * Checks a list into rows and also hands back the file status that the check itself saw.
 * reportlist reads through a table of file operations whose status entry is recordstatus. That
 * function has no parameter for the destination, so checkintorows passes it through the shared
 * pointer statusread, set only while the check runs; two checks must therefore not overlap.
 */
#include "findingrows.h"

#include <new>
#include <optional>
#include <utility>

#include "checkmessages.h"
#include "handlestatus.h"
#include "reportlist.h"
#include "systemcodepage.h"

namespace headlineview {
namespace {

class collectrows : public headline::reportsink {
public:
    collectrows(std::vector<findingrow>& rows, std::string& error, listlines& lines)
        : rows_(rows), error_(error), lines_(lines) {}
    void tell(const headline::reportline& l) override {
        if (l.kind == headline::reportkind::error)
            error_ = l.words;
        else
            rows_.push_back({headline::placeof(l), headline::messageof(l), l.line, l.column});
    }
    // The lines are the pane's: without them the findings still stand.
    void keeplist(headline::bytes list) override {
        try {
            lines_.take(std::move(list));
        } catch (const std::bad_alloc&) {
            lines_.release();
        }
    }

private:
    std::vector<findingrow>& rows_;
    std::string& error_;
    listlines& lines_;
};

// The list's status where the check opened it: the first asked of a read.
std::optional<headline::liststatus>* statusread = nullptr;

// Keeps only the first successful status: if a later one in the same check gives another size,
// `read` still holds the one from the opening. A failed call records nothing.
bool recordstatus(headline::listhandle file, headline::liststatus& status) {
    if (!headline::pluginlistfiles.status(file, status)) return false;
    if (statusread != nullptr && !*statusread) *statusread = status;
    return true;
}

constexpr headline::listfileops recordinglistfiles = {headline::openlistfile, recordstatus, headline::readlistfile,
                                                      headline::closelistfile};

}  // namespace

bool checkintorows(const std::string& path, std::vector<findingrow>& rows, std::string& error,
                   std::optional<headline::liststatus>& read, listlines& lines) {
    rows.clear();
    read.reset();
    lines.release();
    statusread = &read;
    try {
        const headline::checkcodepage page(headline::readsystemcodepage(), headline::readsystemleadbytes());
        collectrows out(rows, error, lines);
        // The result is held in a bool so that statusread can be cleared before returning; it must
        // not outlive the caller's `read`.
        const bool checked = headline::reportlist(path, page, out, recordinglistfiles).has_value();
        statusread = nullptr;
        if (checked) return true;
    } catch (const std::bad_alloc&) {
        error = headline::describeunreadable(headline::unreadable::toolarge);
    }
    statusread = nullptr;
    rows.clear();
    // `read` is not reset here, so after a failed check it still tells which state of the list was
    // opened.
    lines.release();
    return false;
}

std::string formatreportline(const std::string& path, const findingrow& row) {
    return headline::formatreportline(path, row.position, row.message);
}

}  // namespace headlineview
