#include "findproblems.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "detectencoding.h"
#include "listformat.h"
#include "listreader.h"
#include "portablescan.h"
#include "scanchoice.h"
#include "splitline.h"
#include "sse2scan.h"

namespace headline {
namespace {

class problemfinder {
public:
    problemfinder(const bytes& list, const checkcodepage& page, std::size_t shown, findingsink& report)
        : begin_(reinterpret_cast<const byte*>(list.data.get())),
          length_(list.length),
          page_(page),
          report_(report),
          room_(shown),
          wantslines_(report.wantslines()) {}

    checkcounts run();

    // The split's observer (splitline.h): what it tells about the line.
    static constexpr bool hearstail = true;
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
    // (withscan, scanchoice.h) inlines every call it can, and findings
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
    findingsink& report_;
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
void problemfinder::scanfield(field kept, int number) {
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

void problemfinder::checkcut(const field& whole, const field& kept, int number) {
    if (whole.length == kept.length) return;
    finding f = findingat(findingkind::cutfield, kept.data + kept.length);
    f.field = number;
    f.length = whole.length;
    f.kept = kept.length;
    add(f);
}

// Checks the line at `cursor` (not blank); gives where the next begins.
template <typename scan>
const byte* problemfinder::checkline(const byte* cursor, stopfinder<scan>& stops, const leadcounter<scan>& leads) {
    linestart_ = cursor;
    lonelead_ = firstcr_ = nullptr;
    morecrs_ = 0;
    const linefields line = cutline(splitline(cursor, stops, leads, *this), leads);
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

void problemfinder::checkblankline() {
    finding f = findingat(findingkind::missingfield, linestart_);
    f.field = 0;
    add(f);
    if (wantslines_) report_.addline({}, {});
    flushline();
    ++counts_.lines;
    ++line_;
}

template <typename scan>
void problemfinder::checklines(const byte* limit) {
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

// newallocator's buffers, and a note of the one that could not be had:
// readlist allocates one, the list's.
thread_local bool bufferrefused = false;

void* allocatenoting(std::size_t size) noexcept {
    void* buffer = newallocator.allocate(size);
    if (buffer == nullptr) bufferrefused = true;
    return buffer;
}
void* shrinkheap(void* buffer, std::size_t size) noexcept { return newallocator.shrink(buffer, size); }
void releaseheap(void* buffer) noexcept { newallocator.release(buffer); }

const textallocator notingallocator = {allocatenoting, shrinkheap, releaseheap};

checkcounts problemfinder::run() {
    const byte* const limit = begin_ + length_ + 2;  // readlist's two zero bytes
    bommark_ = findbyteordermark(begin_, length_);
    utf8first_ = findutf8(begin_ + (bommark_ == 3 ? 3 : 0), limit);
    withscan([this, limit]<typename scan>() { checklines<scan>(limit); });
    return counts_;
}

}  // namespace

checkcounts findproblems(const bytes& list, const checkcodepage& page, std::size_t shown, findingsink& report) {
    return problemfinder(list, page, shown, report).run();
}

std::optional<checkcounts> findproblemsinfile(std::string path, const checkcodepage& page, std::size_t shown,
                                              findingsink& report, const listfileops& ops, bool* nobuffer) {
    auto pathtext = maketext(path.data(), path.size());
    std::string().swap(path);
    if (!pathtext) return std::nullopt;
    bufferrefused = false;
    auto list = readlist(std::move(*pathtext), notingallocator, ops);
    if (nobuffer != nullptr) *nobuffer = bufferrefused;
    if (!list) return std::nullopt;
    const checkcounts counts = findproblems(*list, page, shown, report);
    report.keeplist(std::move(*list));
    return counts;
}

}  // namespace headline
