/*
 * Runs the check library over one list and gathers its report for a viewer: reportlist hands its
 * lines to a rowlines object, which puts an error's words in the caller's string and turns any
 * other line into a row.
 */
#include "checkrows.h"

#include <new>
#include <optional>

#include "checkmessages.h"
#include "reportlist.h"
#include "systemcodepage.h"

namespace headlineview {
namespace {

class rowlines : public headline::reportlines {
public:
    rowlines(std::vector<checkrow>& rows, std::string& error) : rows_(rows), error_(error) {}
    void tell(const headline::reportline& l) override {
        if (l.kind == headline::reportkind::error)
            error_ = l.words;
        else
            rows_.push_back({headline::placeof(l), headline::messageof(l), l.line});
    }

private:
    // Both refer to objects of checkrows's caller, so a rowlines must not outlive them.
    std::vector<checkrow>& rows_;
    std::string& error_;
};

}  // namespace

bool checkrows(const std::string& path, std::vector<checkrow>& rows, std::string& error) {
    rows.clear();
    try {
        const headline::checkcodepage page(headline::readsystemcodepage(), headline::readsystemleadbytes());
        rowlines out(rows, error);
        if (headline::reportlist(path, page, out)) return true;
    } catch (const std::bad_alloc&) {
        error = headline::describeunreadable(headline::unreadable::toolarge);
    }
    // Reached when reportlist gives false or memory runs out; rows already told are dropped, so a
    // failed check leaves none behind.
    rows.clear();
    return false;
}

std::string commandline(const std::string& path, const checkrow& row) {
    return headline::commandline(path, row.position, row.message);
}

}  // namespace headlineview
