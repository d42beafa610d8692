#include "checklists.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "checklist.h"
#include "filestatus.h"
#include "listfile.h"
#include "systemcodepage.h"

namespace headline {
namespace {

// LIST:LINE:COLUMN: warning: MESSAGE, a line each.
class printreport : public checkreport {
public:
    printreport(const std::string& list, const checkcodepage& page) : list_(list), page_(page) {}
    void addfinding(const finding& f) override {
        std::printf("%s:%llu:%llu: warning: %s\n", list_.c_str(), static_cast<unsigned long long>(f.line),
                    static_cast<unsigned long long>(f.column), describefinding(f, page_).c_str());
    }

private:
    const std::string& list_;
    const checkcodepage& page_;
};

// Why readlist could not read the list at `path`, looked at afresh with
// the conversion's own file functions. Plain stat, not std::filesystem,
// which would bring libstdc++'s locale and stream code into headline.exe:
// five times its size.
std::string whyunreadable(const std::string& path) {
    filestatus status;
    errno = 0;
    if (!statusofpath(path.c_str(), status)) {
        if (errno == ENOENT || errno == ENOTDIR) return "no such file";
        return std::string("cannot look it up: ") + std::strerror(errno);
    }
    if (status.kind == filestatus::type::folder) return "it is a folder, not a list";
    if (status.kind != filestatus::type::regular)
        return "it is not a regular file: a list is read whole, so its length must be known first";
    if (status.length > std::numeric_limits<std::size_t>::max() - 2) return "it is too large to hold in memory";
    errno = 0;
    std::FILE* file = stdlistfileops.open(path.c_str());
    if (file == nullptr) return std::string("cannot open it: ") + std::strerror(errno);
    stdlistfileops.close(file);
    return "cannot read it in full, or it changed while it was read";
}

void printsummary(const std::string& list, const checkcounts& counts, const checkcodepage& page) {
    if (counts.findings > shownperlist)
        std::printf("%s: note: %llu more warnings not shown\n", list.c_str(),
                    static_cast<unsigned long long>(counts.findings - shownperlist));
    const std::string warnings =
        counts.findings == 0 ? "no warnings"
                             : std::to_string(counts.findings) + (counts.findings == 1 ? " warning" : " warnings");
    std::printf("%s: %llu %s, %s (code page %u)\n", list.c_str(), static_cast<unsigned long long>(counts.lines),
                counts.lines == 1 ? "line" : "lines", warnings.c_str(), page.number());
}

}  // namespace

int checklists(const std::vector<std::string>& lists) {
    const checkcodepage page(readsystemcodepage(), readsystemleadbytes());
    int status = 0;
    for (const std::string& list : lists) {
        std::optional<checkcounts> counts;
        std::string error;
        try {
            printreport report(list, page);
            counts = checklist(list, page, shownperlist, report);
            if (!counts) error = whyunreadable(list);
        } catch (const std::bad_alloc&) {
            error = "it is too large to hold in memory";
        }
        if (!counts) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s: error: %s\n", list.c_str(), error.c_str());
            status = 1;
            continue;
        }
        printsummary(list, *counts, page);
        if (counts->findings != 0) status = 1;
    }
    return status;
}

}  // namespace headline
