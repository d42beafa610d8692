#include "checkrows.h"

#include <new>
#include <optional>

#include "checkmessages.h"
#include "reportlist.h"
#include "systemcodepage.h"

namespace headlineview {

bool checkrows(const std::string& path, std::vector<checkrow>& rows, std::string& error) {
    rows.clear();
    try {
        const headline::checkcodepage page(headline::readsystemcodepage(), headline::readsystemleadbytes());
        const auto findings = headline::reportlist(path, page, [&](const headline::reportline& l) {
            if (l.kind == headline::reportkind::error)
                error = l.words;
            else
                rows.push_back({headline::placeof(l), headline::messageof(l), l.line});
        });
        if (findings) return true;
    } catch (const std::bad_alloc&) {
        error = headline::describeunreadable(headline::unreadable::toolarge);
    }
    rows.clear();
    return false;
}

std::string commandline(const std::string& path, const checkrow& row) {
    return headline::commandline(path, row.position, row.message);
}

}  // namespace headlineview
