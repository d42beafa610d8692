#include "printchecks.h"

#include <cstdio>

#include "reportlist.h"
#include "systemcodepage.h"

namespace headline {
namespace {

// The report to standard output; why a list cannot be read to standard
// error, after the warnings already written.
class printlines : public reportsink {
public:
    explicit printlines(const std::string& list) : list_(list) {}
    void tell(const reportline& l) override {
        const std::string line = formatreportline(list_, l) + "\n";
        if (l.kind == reportkind::error) {
            std::fflush(stdout);
            std::fputs(line.c_str(), stderr);
        } else {
            std::fputs(line.c_str(), stdout);
        }
    }

private:
    const std::string& list_;
};

}  // namespace

int printchecks(const std::vector<std::string>& lists) {
    const checkcodepage page(readsystemcodepage(), readsystemleadbytes());
    int status = 0;
    for (const std::string& list : lists) {
        printlines out(list);
        const auto findings = reportlist(list, page, out);
        if (!findings || *findings != 0) status = 1;
    }
    return status;
}

}  // namespace headline
