#include "checkmessages.h"

#include "convertlist.h"

namespace headline {
namespace {

std::string bytetext(unsigned char b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {'0', 'x', digits[b >> 4], digits[b & 15]};
}

// "1 byte", "2 bytes".
std::string countof(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string describefinding(const finding& f, const checkcodepage& page) {
    const std::string field = "field " + std::to_string(f.field);
    const std::string codepage = "code page " + std::to_string(page.number());
    switch (f.kind) {
    case findingkind::byteordermark:
        if (f.length == 3)
            return "the list starts with a UTF-8 byte-order mark (EF BB BF): the headline keeps these 3 bytes at "
                   "the start of field 1 of line 1";
        return "the list starts with a UTF-16 byte-order mark: it is UTF-16 text, whose zero bytes end the list";
    case findingkind::utf8:
        return "the list is UTF-8 text (its first multi-byte character is here), not " + codepage +
               ": the headline shows its characters garbled, beside fixed text in Shift_JIS";
    case findingkind::trailtab:
        if (f.runson)
            return "a TAB read as the second byte of a double-byte character (lead byte " + bytetext(f.lead) +
                   "), not as a separator: " + field + " runs on into the next field, and the fields after it move "
                   "up by one";
        return "a TAB read as the second byte of a double-byte character (lead byte " + bytetext(f.lead) + "): " +
               field + " ends in that broken character";
    case findingkind::badtrail:
        return "the lead byte " + bytetext(f.lead) + " is followed by " + bytetext(f.next) +
               ", which cannot be the second byte of a " + codepage + " character: " + field +
               " shows a broken character here";
    case findingkind::leadendsfield:
        return field + " ends in the lead byte " + bytetext(f.lead) +
               " without a second byte: in the headline it pairs with the first byte of the fixed text after it, "
               "garbling both";
    case findingkind::leadisnofield:
        return "a lone lead byte " + bytetext(f.lead) + " ends the line's text and makes no field: the headline has "
               "no " + field;
    case findingkind::cutfield:
        return field + " is " + std::to_string(f.length) + " bytes; the headline keeps the first " +
               std::to_string(f.kept) +
               (f.kept < maxfieldlength ? ", since the 1024th begins a double-byte character," : "") + " and drops " +
               countof(f.length - f.kept, "byte", "bytes");
    case findingkind::missingfield:
        if (f.field == 0) return "the line has no fields: its headline is the fixed text alone";
        return "the line has only " + countof(static_cast<std::uint64_t>(f.field), "field", "fields") +
               ": the headline has no field 3";
    case findingkind::lostaftercr:
        return "a CR ends the line's text here: the headline loses the " + countof(f.length, "byte", "bytes") +
               " after it, up to the line's end" +
               (f.crs > 0 ? "; they hold " + countof(f.crs, "more CR", "more CRs") +
                                ": lines ended by CR alone are one line"
                          : std::string());
    case findingkind::zerobyte:
        return "a zero byte ends the list here: the headline ignores the " + countof(f.length, "byte", "bytes") +
               " from it to the end of the file";
    }
    return "unknown finding";
}

std::string describenotshown(std::uint64_t notshown) {
    return countof(notshown, "more warning", "more warnings") + " not shown";
}

std::string describesummary(const checkcounts& counts, const checkcodepage& page) {
    const std::string warnings =
        counts.findings == 0 ? "no warnings" : countof(counts.findings, "warning", "warnings");
    return countof(counts.lines, "line", "lines") + ", " + warnings + " (code page " + std::to_string(page.number()) +
           ")";
}

std::string describeunreadable(unreadable why, const char* systemtext) {
    switch (why) {
    case unreadable::missing: return "no such file";
    case unreadable::nolookup: return std::string("cannot look it up: ") + systemtext;
    case unreadable::folder: return "it is a folder, not a list";
    case unreadable::notregular:
        return "it is not a regular file: a list is read whole, so its length must be known first";
    case unreadable::toolarge: return "it is too large to hold in memory";
    case unreadable::noopen: return std::string("cannot open it: ") + systemtext;
    case unreadable::notreadwhole: return "cannot read it in full, or it changed while it was read";
    }
    return "cannot read it";
}

}  // namespace headline
