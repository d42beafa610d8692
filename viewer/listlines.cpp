#include "listlines.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "convertlist.h"

namespace headlineview {
namespace {

// The LF at or after `at` in `text` up to `stop`, or null.
const char* findlf(const char* at, const char* stop) {
    return static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(stop - at)));
}

}  // namespace

bool listlines::take(headline::bytes list) {
    release();
    if (list.data == nullptr || list.length > std::numeric_limits<std::uint32_t>::max()) return false;
    const char* const text = list.data.get();
    const char* const stop = text + list.length;
    // Counted first, so that the index is allocated once, at its size: 4
    // bytes a line, never the spare room of a vector that grows.
    std::size_t count = 0;
    for (const char* at = text; at < stop; ++count) {
        const char* lf = findlf(at, stop);
        at = lf != nullptr ? lf + 1 : stop;
    }
    std::vector<std::uint32_t> starts;
    starts.reserve(count + 1);
    for (const char* at = text; at < stop;) {
        starts.push_back(static_cast<std::uint32_t>(at - text));
        const char* lf = findlf(at, stop);
        at = lf != nullptr ? lf + 1 : stop;
    }
    starts.push_back(static_cast<std::uint32_t>(list.length));
    list_ = std::move(list);
    starts_ = std::move(starts);
    return true;
}

void listlines::release() {
    list_ = headline::bytes();
    starts_.clear();
    starts_.shrink_to_fit();
}

std::string_view listlines::line(std::uint64_t line) const {
    if (!has(line)) return {};
    // has() holds line below the index's size, a size_t.
    const auto at = static_cast<std::size_t>(line);
    const std::size_t start = starts_[at - 1];
    std::size_t end = starts_[at];
    if (end > start && list_.data[end - 1] == '\n') --end;
    return {list_.data.get() + start, end - start};
}

std::size_t characterlength(std::string_view line, std::size_t at, const headline::leadbyteset& lead) {
    const auto b = static_cast<unsigned char>(line[at]);
    return lead.contains(b) && at + 1 < line.size() && pairswithlead(static_cast<unsigned char>(line[at + 1])) ? 2 : 1;
}

std::uint64_t charactercolumn(std::string_view line, std::uint64_t column, const headline::leadbyteset& lead) {
    const std::uint64_t target = column > 0 ? column - 1 : 0;
    std::uint64_t character = 1;
    for (std::size_t at = 0; at < line.size(); ++character) {
        const std::size_t length = characterlength(line, at, lead);
        if (target < at + length) return character;
        at += length;
    }
    return character;
}

std::size_t characterstart(std::string_view line, std::size_t at, const headline::leadbyteset& lead) {
    std::size_t start = 0;
    while (start < line.size() && start + characterlength(line, start, lead) <= at)
        start += characterlength(line, start, lead);
    return start;
}

std::vector<linepiece> splitpieces(std::string_view line, const headline::leadbyteset& lead, std::size_t from) {
    std::vector<linepiece> pieces;
    const auto add = [&](const linepiece& p) {
        if (p.start + p.length > from) pieces.push_back(p);
    };
    // The text ends at its first CR, or at a zero byte, which ends the list.
    std::size_t textend = 0;
    while (textend < line.size() && line[textend] != '\r' && line[textend] != 0)
        textend += characterlength(line, textend, lead);
    int fields = 0;
    std::size_t at = 0;
    while (at < textend) {
        if (line[at] == '\t') {  // a TAB that is no trail byte: runs of them part fields
            const std::size_t start = at;
            while (at < textend && line[at] == '\t') ++at;
            add({start, at - start, piecekind::separator, 0, false});
            continue;
        }
        const std::size_t start = at;
        std::size_t cut = start;  // the end of the last whole character within the field's room
        while (at < textend && line[at] != '\t') {
            at += characterlength(line, at, lead);
            if (at - start <= headline::maxfieldlength) cut = at;
        }
        const int number = ++fields;
        // A lone lead byte that ends the text makes no field.
        const bool nofield = at == textend && at - start == 1 && lead.contains(static_cast<unsigned char>(line[start]));
        const bool kept = (number == 1 || number == 3) && !nofield;
        add({start, (kept ? cut : at) - start, piecekind::field, number, kept});
        if (kept && cut < at) add({cut, at - cut, piecekind::field, number, false});
    }
    if (textend < line.size()) add({textend, line.size() - textend, piecekind::tail, 0, false});
    return pieces;
}

}  // namespace headlineview
