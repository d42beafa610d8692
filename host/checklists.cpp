#include "checklists.h"

#include <cstdio>

#include "reportlist.h"
#include "systemcodepage.h"

namespace headline {

int checklists(const std::vector<std::string>& lists) {
    const checkcodepage page(readsystemcodepage(), readsystemleadbytes());
    int status = 0;
    for (const std::string& list : lists) {
        const auto findings = reportlist(list, page, [&list](const reportline& l) {
            const std::string line = commandline(list, l) + "\n";
            if (l.kind == reportkind::error) {
                std::fflush(stdout);  // after the warnings already written
                std::fputs(line.c_str(), stderr);
            } else {
                std::fputs(line.c_str(), stdout);
            }
        });
        if (!findings || *findings != 0) status = 1;
    }
    return status;
}

}  // namespace headline
