/*
 * Runs the headline library's list check and collects its report as rows. Both public overloads go
 * through checkwith, which gives reportlist a sink: findings become rows, while an error's words
 * go to the caller's string. On failure the rows, and the lines where given, come back empty;
 * `error` is not cleared at the start, so it counts only after a false return.
 */
#include "checkrows.h"

#include <new>
#include <optional>
#include <utility>

#include "checkmessages.h"
#include "reportlist.h"
#include "systemcodepage.h"

namespace headlineview {
namespace {

class rowlines : public headline::reportlines {
public:
    rowlines(std::vector<checkrow>& rows, std::string& error, listlines* lines = nullptr)
        : rows_(rows), error_(error), lines_(lines) {}
    void tell(const headline::reportline& l) override {
        if (l.kind == headline::reportkind::error)
            error_ = l.words;
        else
            rows_.push_back({headline::placeof(l), headline::messageof(l), l.line, l.column});
    }
    // The lines are the pane's: without them the findings still stand.
    void keeplist(headline::bytes list) override {
        if (lines_ == nullptr) return;
        try {
            lines_->take(std::move(list));
        } catch (const std::bad_alloc&) {
            // take may have thrown partway, so the lines are emptied. Catching here also keeps the
            // exception from checkwith, whose handler would fail the whole check.
            lines_->release();
        }
    }

private:
    std::vector<checkrow>& rows_;
    std::string& error_;
    listlines* lines_;
};

bool checkwith(const std::string& path, std::vector<checkrow>& rows, std::string& error, listlines* lines) {
    rows.clear();
    if (lines != nullptr) lines->release();
    try {
        const headline::checkcodepage page(headline::readsystemcodepage(), headline::readsystemleadbytes());
        rowlines out(rows, error, lines);
        if (headline::reportlist(path, page, out)) return true;
    } catch (const std::bad_alloc&) {
        error = headline::describeunreadable(headline::unreadable::toolarge);
    }
    // Reached both when reportlist gives no result and when memory ran out: rows told before the
    // failure are dropped.
    rows.clear();
    if (lines != nullptr) lines->release();
    return false;
}

}  // namespace

bool checkrows(const std::string& path, std::vector<checkrow>& rows, std::string& error) {
    return checkwith(path, rows, error, nullptr);
}

bool checkrows(const std::string& path, std::vector<checkrow>& rows, std::string& error, listlines& lines) {
    return checkwith(path, rows, error, &lines);
}

std::string commandline(const std::string& path, const checkrow& row) {
    return headline::commandline(path, row.position, row.message);
}

}  // namespace headlineview
