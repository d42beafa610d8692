#include "checkmessages.h"

#include "listformat.h"
#include "messages.h"

namespace headline {
namespace {

std::string bytetext(unsigned char b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {'0', 'x', digits[b >> 4], digits[b & 15]};
}

std::string number(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string describefinding(const finding& f, const checkcodepage& page) {
    const std::string field = std::to_string(f.field);
    const std::string codepage = std::to_string(page.number());
    switch (f.kind) {
    case findingkind::byteordermark: return say(f.length == 3 ? msg::bomutf8 : msg::bomutf16);
    case findingkind::utf8: return say(msg::utf8text, {codepage});
    case findingkind::trailtab: return say(f.runson ? msg::tabrunson : msg::tabendsfield, {bytetext(f.lead), field});
    case findingkind::badtrail: return say(msg::badtrail, {bytetext(f.lead), bytetext(f.next), codepage, field});
    case findingkind::leadendsfield: return say(msg::leadendsfield, {field, bytetext(f.lead)});
    case findingkind::leadisnofield: return say(msg::leadisnofield, {bytetext(f.lead), field});
    case findingkind::cutfield:
        return say(f.kept < maxfieldlength ? msg::cutfieldbeforechar : msg::cutfield,
                   {field, number(f.length), number(f.kept), number(f.length - f.kept)});
    case findingkind::missingfield:
        if (f.field == 0) return say(msg::nofields);
        return say(msg::fewfields, {field});
    case findingkind::lostaftercr:
        if (f.crs > 0) return say(msg::lostaftercrs, {number(f.length), number(f.crs)});
        return say(msg::lostaftercr, {number(f.length)});
    case findingkind::zerobyte: return say(msg::zerobyte, {number(f.length)});
    }
    return say(msg::unknownfinding);
}

std::string describenotshown(std::uint64_t notshown) { return say(msg::notshown, {number(notshown)}); }

std::string describesummary(const checkcounts& counts, const checkcodepage& page) {
    const std::string codepage = std::to_string(page.number());
    if (counts.findings == 0) return say(msg::summaryclean, {number(counts.lines), codepage});
    return say(msg::summary, {number(counts.lines), number(counts.findings), codepage});
}

std::string describeunreadable(unreadable why, const char* systemtext) {
    switch (why) {
    case unreadable::missing: return say(msg::nosuchfile);
    case unreadable::nolookup: return say(msg::nolookup, {systemtext});
    case unreadable::folder: return say(msg::isfolder);
    case unreadable::notregular: return say(msg::notregular);
    case unreadable::toolarge: return say(msg::toolarge);
    case unreadable::noopen: return say(msg::noopen, {systemtext});
    case unreadable::notreadwhole: return say(msg::notreadwhole);
    }
    return say(msg::unreadablelist);
}

}  // namespace headline
