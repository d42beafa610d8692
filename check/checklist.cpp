#include "checklist.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "listrules.h"
#include "splitline.h"
#include "withscan.h"

namespace headline {
namespace {

// The bytes that may follow a lead byte, as inclusive ranges (low, high);
// a pair (0, 0) ends them.
struct trailranges {
    unsigned codepage;
    byte ranges[6];
};

constexpr trailranges knowntrails[] = {
    {932, {0x40, 0x7E, 0x80, 0xFC}},
    {936, {0x40, 0x7E, 0x80, 0xFE}},
    {949, {0x41, 0x5A, 0x61, 0x7A, 0x81, 0xFE}},
    {950, {0x40, 0x7E, 0xA1, 0xFE}},
};

constexpr byte utf8mark[] = {0xEF, 0xBB, 0xBF};

// Where a list as long as `length` starts with a byte-order mark, the
// mark's length: 3 for UTF-8, 2 for UTF-16 either way round; else 0.
std::size_t findbyteordermark(const byte* p, std::size_t length) {
    if (length >= 3 && std::memcmp(p, utf8mark, 3) == 0) return 3;
    if (length >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) return 2;
    return 0;
}

// The first multi-byte character from p, where the bytes up to the first
// zero byte are all valid UTF-8; null where they are not, or are ASCII
// alone. [p, limit) is readable and holds a zero byte, after which no
// sequence is read. Text in other code pages fails within a few bytes;
// ASCII is passed eight bytes at a time.
const byte* findutf8(const byte* p, const byte* limit) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highbits = ones * 0x80;
    const byte* first = nullptr;
    for (;;) {
        for (std::uint64_t w; limit - p >= 8; p += 8) {
            std::memcpy(&w, p, sizeof w);
            if (((w | (w - ones)) & highbits) != 0) break;  // a byte from 80, or a zero
        }
        const byte b = *p;
        if (b == 0) return first;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // The second byte's range narrows after E0, ED, F0 and F4: no
        // overlong forms, no surrogates, nothing past U+10FFFF.
        std::size_t n = 0;
        byte low = 0x80;
        byte high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return nullptr;
        }
        // Each byte read is past a byte that is not zero, so still in the list.
        if (p[1] < low || p[1] > high) return nullptr;
        for (std::size_t i = 2; i < n; ++i)
            if ((p[i] & 0xC0) != 0x80) return nullptr;
        if (first == nullptr) first = p;
        p += n;
    }
}

class listchecker {
public:
    listchecker(const bytes& list, const checkcodepage& page, std::size_t shown, checkreport& report)
        : begin_(reinterpret_cast<const byte*>(list.data.get())),
          length_(list.length),
          page_(page),
          report_(report),
          room_(shown),
          wantslines_(report.wantslines()) {}

    checkcounts run();

    // The split's observer (splitline.h): what it tells about the line.
    void trailtab(const byte* at, int fieldsbefore) {
        finding f = findingat(findingkind::trailtab, at);
        f.field = fieldsbefore + 1;
        f.lead = at[-1];
        f.runson = at[1] != 0 && !isstop(at[1]);
        add(f);
    }
    void lonelead(const byte* at) { lonelead_ = at; }
    void tailstop(const byte* at) {
        if (*at != '\r') return;
        if (firstcr_ == nullptr)
            firstcr_ = at;
        else
            ++morecrs_;
    }
    void fields(const field* found, int count) {
        std::copy(found, found + 3, fields_);
        count_ = count;
    }

private:
    finding findingat(findingkind kind, const byte* at) const {
        finding f;
        f.kind = kind;
        f.line = line_;
        f.column = static_cast<std::uint64_t>(at - linestart_) + 1;
        return f;
    }

    // add and sortpending are kept out of line: the loop built for SSE2
    // (withscan.h) inlines every call it can, and findings
    // are few.
    [[gnu::noinline]] void add(const finding& f) {
        ++counts_.findings;
        if (room_ == 0) return;  // counted only
        pending_.push_back(f);
        // A line with a finding every few bytes keeps no more than it shows.
        if (pending_.size() > room_ && pending_.size() - room_ >= room_ + 64) {
            sortpending();
            pending_.resize(room_);
        }
    }

    [[gnu::noinline]] void sortpending() {
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const finding& a, const finding& b) { return a.column < b.column; });
    }

    // Reports the line's findings in the order of their columns.
    void flushline() {
        if (pending_.empty()) return;
        sortpending();
        const std::size_t n = std::min(room_, pending_.size());
        for (std::size_t i = 0; i < n; ++i) report_.addfinding(pending_[i]);
        room_ -= n;
        pending_.clear();
    }

    // The list's lines, readable up to `limit`, split with the scans `scan`.
    template <typename scan>
    void checklines(const byte* limit);
    template <typename scan>
    const byte* checkline(const byte* cursor, stopfinder<scan>& stops, const leadcounter<scan>& leads);
    void checkblankline();
    void scanfield(field kept, int number);
    void checkcut(const field& whole, const field& kept, int number);

    const byte* begin_;
    std::size_t length_;
    const checkcodepage& page_;
    checkreport& report_;
    std::size_t room_;  // findings still to show
    bool wantslines_;
    checkcounts counts_;
    std::vector<finding> pending_;  // the line's, in the order found

    std::size_t bommark_ = 0;
    const byte* utf8first_ = nullptr;  // the list's first multi-byte character, if it is UTF-8

    // The line being checked.
    std::uint64_t line_ = 1;
    const byte* linestart_ = nullptr;
    const byte* lonelead_ = nullptr;
    const byte* firstcr_ = nullptr;
    std::uint64_t morecrs_ = 0;
    field fields_[3] = {};
    int count_ = 0;
};

// Double-byte characters of a kept field: a lead byte followed by a byte
// that cannot follow it, or by nothing. A TAB after a lead byte was
// reported by the split.
void listchecker::scanfield(field kept, int number) {
    const leadbyteset& lead = page_.lead();
    const byte* p = kept.data;
    const byte* const end = p + kept.length;
    while (p < end) {
        if (!lead.contains(*p)) {
            ++p;
            continue;
        }
        if (p + 1 == end) {  // the cut never leaves one, so the field ends here, uncut
            finding f = findingat(findingkind::leadendsfield, p);
            f.field = number;
            f.lead = *p;
            add(f);
            break;
        }
        if (p[1] != '\t' && !page_.followslead(p[1])) {
            finding f = findingat(findingkind::badtrail, p);
            f.field = number;
            f.lead = p[0];
            f.next = p[1];
            add(f);
        }
        p += 2;
    }
}

void listchecker::checkcut(const field& whole, const field& kept, int number) {
    if (whole.length == kept.length) return;
    finding f = findingat(findingkind::cutfield, kept.data + kept.length);
    f.field = number;
    f.length = whole.length;
    f.kept = kept.length;
    add(f);
}

// Checks the line at `cursor` (not blank); gives where the next begins.
template <typename scan>
const byte* listchecker::checkline(const byte* cursor, stopfinder<scan>& stops, const leadcounter<scan>& leads) {
    linestart_ = cursor;
    lonelead_ = firstcr_ = nullptr;
    morecrs_ = 0;
    const linefields line = splitline(cursor, stops, leads, *this);
    const bool endsatlf = line.next[-1] == '\n';
    const byte* const lineend = endsatlf ? line.next - 1 : line.next;
    const byte* const textend = firstcr_ != nullptr ? firstcr_ : lineend;

    if (cursor == begin_ && bommark_ != 0) {
        finding f = findingat(findingkind::byteordermark, cursor);
        f.length = bommark_;
        add(f);
    }
    if (utf8first_ != nullptr && utf8first_ >= cursor && utf8first_ < line.next)
        add(findingat(findingkind::utf8, utf8first_));
    // Characters only where the list is not UTF-8: there they would all be
    // broken, and the one finding says why.
    if (count_ > 0) {
        if (utf8first_ == nullptr) scanfield(line.first, 1);
        checkcut(fields_[0], line.first, 1);
    }
    if (count_ > 2) {
        if (utf8first_ == nullptr) scanfield(line.third, 3);
        checkcut(fields_[2], line.third, 3);
    }
    if (lonelead_ != nullptr && utf8first_ == nullptr && count_ != 1) {
        finding f = findingat(findingkind::leadisnofield, lonelead_);
        f.field = count_ + 1;
        f.lead = *lonelead_;
        add(f);
    }
    if (count_ < 3) {
        finding f = findingat(findingkind::missingfield, textend);
        f.field = count_;
        add(f);
    }
    if (firstcr_ != nullptr) {
        // What follows the CR, less the CR of a CR LF that ends the line.
        auto lost = static_cast<std::uint64_t>(lineend - firstcr_) - 1;
        auto crs = morecrs_;
        if (endsatlf && lost > 0 && lineend[-1] == '\r') --lost, --crs;
        if (lost > crs) {  // more than CRs
            finding f = findingat(findingkind::lostaftercr, firstcr_);
            f.length = lost;
            f.crs = crs;
            add(f);
        }
    }
    if (wantslines_)
        report_.addline({reinterpret_cast<const char*>(line.first.data), line.first.length},
                        {reinterpret_cast<const char*>(line.third.data), line.third.length});
    flushline();
    ++counts_.lines;
    if (endsatlf) {
        ++line_;
        linestart_ = line.next;
    }
    return line.next;
}

void listchecker::checkblankline() {
    finding f = findingat(findingkind::missingfield, linestart_);
    f.field = 0;
    add(f);
    if (wantslines_) report_.addline({}, {});
    flushline();
    ++counts_.lines;
    ++line_;
}

template <typename scan>
void listchecker::checklines(const byte* limit) {
    stopfinder<scan> stops(begin_, limit);
    const leadcounter<scan> leads(begin_, page_.lead());
    const byte* cursor = begin_;
    linestart_ = cursor;
    while (!endslist(*cursor)) {
        if (isblankline(cursor)) {
            cursor = passblanklines(cursor, [this](const byte* lf) {
                linestart_ = lf;
                checkblankline();
                return true;
            });
            linestart_ = cursor;
            stops.skipto(cursor);
            continue;
        }
        cursor = checkline(cursor, stops, leads);
    }
    if (cursor < begin_ + length_) {
        finding f = findingat(findingkind::zerobyte, cursor);
        f.length = static_cast<std::uint64_t>(begin_ + length_ - cursor);
        add(f);
        flushline();
    }
}

checkcounts listchecker::run() {
    const byte* const limit = begin_ + length_ + 2;  // readlist's two zero bytes
    bommark_ = findbyteordermark(begin_, length_);
    utf8first_ = findutf8(begin_ + (bommark_ == 3 ? 3 : 0), limit);
    withscan([this, limit]<typename scan>() { checklines<scan>(limit); });
    return counts_;
}

std::string bytetext(unsigned char b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {'0', 'x', digits[b >> 4], digits[b & 15]};
}

std::string count(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

checkcodepage::checkcodepage(unsigned number, const leadbyteset& lead) : number_(number), lead_(lead) {
    trail_.fill(true);
    for (const trailranges& known : knowntrails) {
        if (known.codepage != number) continue;
        trail_.fill(false);
        for (std::size_t i = 0; i + 1 < std::size(known.ranges) && known.ranges[i] != 0; i += 2)
            for (unsigned b = known.ranges[i]; b <= known.ranges[i + 1]; ++b) trail_[b] = true;
    }
}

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
               count(f.length - f.kept, "byte", "bytes");
    case findingkind::missingfield:
        if (f.field == 0) return "the line has no fields: its headline is the fixed text alone";
        return "the line has only " + count(static_cast<std::uint64_t>(f.field), "field", "fields") +
               ": the headline has no field 3";
    case findingkind::lostaftercr:
        return "a CR ends the line's text here: the headline loses the " + count(f.length, "byte", "bytes") +
               " after it, up to the line's end" +
               (f.crs > 0 ? "; they hold " + count(f.crs, "more CR", "more CRs") +
                                ": lines ended by CR alone are one line"
                          : std::string());
    case findingkind::zerobyte:
        return "a zero byte ends the list here: the headline ignores the " + count(f.length, "byte", "bytes") +
               " from it to the end of the file";
    }
    return "unknown finding";
}

checkcounts checkloadedlist(const bytes& list, const checkcodepage& page, std::size_t shown, checkreport& report) {
    return listchecker(list, page, shown, report).run();
}

std::optional<checkcounts> checklist(std::string path, const checkcodepage& page, std::size_t shown,
                                     checkreport& report, const listfileops& ops) {
    auto pathtext = copytext(path.data(), path.size());
    std::string().swap(path);
    if (!pathtext) return std::nullopt;
    const auto list = readlist(std::move(*pathtext), heapallocator, ops);
    if (!list) return std::nullopt;
    return checkloadedlist(*list, page, shown, report);
}

}  // namespace headline
