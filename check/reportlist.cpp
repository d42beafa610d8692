#include "reportlist.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "checklist.h"
#include "checkmessages.h"
#include "filestatus.h"

namespace headline {
namespace {

class tellfindings : public checkreport {
public:
    tellfindings(const checkcodepage& page, reportlines& out) : page_(page), out_(out) {}
    void addfinding(const finding& f) override {
        out_.tell({reportkind::warning, f.line, f.column, describefinding(f, page_)});
    }

private:
    const checkcodepage& page_;
    reportlines& out_;
};

// Why readlist could not read the list at `path`, looked at afresh with
// the conversion's own file functions. Plain stat, not std::filesystem,
// which would bring libstdc++'s locale and stream code into the programs:
// five times headline.exe's size.
std::string whyunreadable(const std::string& path, const listfileops& ops) {
    filestatus status;
    errno = 0;
    if (!statusofpath(path.c_str(), status)) {
        if (errno == ENOENT || errno == ENOTDIR) return describeunreadable(unreadable::missing);
        return describeunreadable(unreadable::nolookup, std::strerror(errno));
    }
    if (status.kind == filestatus::type::folder) return describeunreadable(unreadable::folder);
    if (status.kind != filestatus::type::regular) return describeunreadable(unreadable::notregular);
    if (status.length > std::numeric_limits<std::size_t>::max() - 2) return describeunreadable(unreadable::toolarge);
    errno = 0;
    const listhandle file = ops.open(path.c_str());
    if (file == nolistfile) return describeunreadable(unreadable::noopen, std::strerror(errno));
    ops.close(file);
    return describeunreadable(unreadable::notreadwhole);
}

}  // namespace

std::string placeof(const reportline& l) {
    return l.kind == reportkind::warning ? std::to_string(l.line) + ":" + std::to_string(l.column) : std::string();
}

std::string messageof(const reportline& l) {
    switch (l.kind) {
    case reportkind::warning: return "warning: " + l.words;
    case reportkind::note: return "note: " + l.words;
    case reportkind::summary: return l.words;
    case reportkind::error: return "error: " + l.words;
    }
    return l.words;
}

std::string commandline(const std::string& list, const std::string& place, const std::string& message) {
    return place.empty() ? list + ": " + message : list + ":" + place + ": " + message;
}

std::string commandline(const std::string& list, const reportline& l) {
    return commandline(list, placeof(l), messageof(l));
}

std::optional<std::uint64_t> reportlist(const std::string& path, const checkcodepage& page, reportlines& out,
                                        const listfileops& ops) {
    std::string why;
    try {
        tellfindings report(page, out);
        if (const std::optional<checkcounts> counts = checklist(path, page, shownperlist, report, ops)) {
            if (counts->findings > shownperlist)
                out.tell({reportkind::note, 0, 0, describenotshown(counts->findings - shownperlist)});
            out.tell({reportkind::summary, 0, 0, describesummary(*counts, page)});
            return counts->findings;
        }
        why = whyunreadable(path, ops);
    } catch (const std::bad_alloc&) {
        why = describeunreadable(unreadable::toolarge);
    }
    out.tell({reportkind::error, 0, 0, std::move(why)});
    return std::nullopt;
}

}  // namespace headline
