#include "reportlist.h"

#include <new>
#include <utility>

#include "checkmessages.h"
#include "findproblems.h"
#include "lookuplist.h"
#include "messages.h"

namespace headline {
namespace {

class tellfindings : public findingsink {
public:
    tellfindings(const checkcodepage& page, reportsink& out) : page_(page), out_(out) {}
    void addfinding(const finding& f) override {
        out_.tell({reportkind::warning, f.line, f.column, describefinding(f, page_)});
    }
    void keeplist(bytes list) override { out_.keeplist(std::move(list)); }

private:
    const checkcodepage& page_;
    reportsink& out_;
};

}  // namespace

std::string placeof(const reportline& l) {
    return l.kind == reportkind::warning ? std::to_string(l.line) + ":" + std::to_string(l.column) : std::string();
}

std::string messageof(const reportline& l) {
    switch (l.kind) {
    case reportkind::warning: return say(msg::warningline, {l.words});
    case reportkind::note: return say(msg::noteline, {l.words});
    case reportkind::summary: return l.words;
    case reportkind::error: return say(msg::errorline, {l.words});
    }
    return l.words;
}

std::string formatreportline(const std::string& list, const std::string& place, const std::string& message) {
    return place.empty() ? list + ": " + message : list + ":" + place + ": " + message;
}

std::string formatreportline(const std::string& list, const reportline& l) {
    return formatreportline(list, placeof(l), messageof(l));
}

std::optional<std::uint64_t> reportlist(const std::string& path, const checkcodepage& page, reportsink& out,
                                        const listfileops& ops) {
    std::string why;
    try {
        tellfindings report(page, out);
        bool nobuffer = false;
        if (const std::optional<checkcounts> counts =
                findproblemsinfile(path, page, shownperlist, report, ops, &nobuffer)) {
            if (counts->findings > shownperlist)
                out.tell({reportkind::note, 0, 0, describenotshown(counts->findings - shownperlist)});
            out.tell({reportkind::summary, 0, 0, describesummary(*counts, page)});
            return counts->findings;
        }
        // The read had its buffer, or never came to it: the file tells why.
        why = nobuffer ? describeunreadable(unreadable::toolarge) : whyunreadable(path, nullptr, ops);
    } catch (const std::bad_alloc&) {
        why = describeunreadable(unreadable::toolarge);
    }
    out.tell({reportkind::error, 0, 0, std::move(why)});
    return std::nullopt;
}

}  // namespace headline
