#include "checkrows.h"

#include <new>
#include <optional>

#include "checklist.h"
#include "systemcodepage.h"

namespace headlineview {
namespace {

// The findings headline --check shows a list; the rest are counted.
constexpr std::size_t shownperlist = 100;

class rowreport : public headline::checkreport {
public:
    rowreport(std::vector<checkrow>& rows, const headline::checkcodepage& page) : rows_(rows), page_(page) {}
    void addfinding(const headline::finding& f) override {
        rows_.push_back({std::to_string(f.line) + ":" + std::to_string(f.column),
                         "warning: " + headline::describefinding(f, page_), f.line});
    }

private:
    std::vector<checkrow>& rows_;
    const headline::checkcodepage& page_;
};

std::string countof(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool checkrows(const std::string& path, std::vector<checkrow>& rows, std::string& error) {
    rows.clear();
    try {
        const headline::checkcodepage page(headline::readsystemcodepage(), headline::readsystemleadbytes());
        rowreport report(rows, page);
        const std::optional<headline::checkcounts> counts = headline::checklist(path, page, shownperlist, report);
        if (!counts) {
            rows.clear();
            error = "the check cannot read it";
            return false;
        }
        if (counts->findings > shownperlist)
            rows.push_back({"", "note: " + std::to_string(counts->findings - shownperlist) + " more warnings not shown", 0});
        const std::string warnings =
            counts->findings == 0 ? "no warnings" : countof(counts->findings, "warning", "warnings");
        rows.push_back({"", countof(counts->lines, "line", "lines") + ", " + warnings + " (code page " +
                                std::to_string(page.number()) + ")", 0});
        return true;
    } catch (const std::bad_alloc&) {
        rows.clear();
        error = "memory ran out in the check";
        return false;
    }
}

std::string commandline(const std::string& path, const checkrow& row) {
    return row.position.empty() ? path + ": " + row.message : path + ":" + row.position + ": " + row.message;
}

}  // namespace headlineview
