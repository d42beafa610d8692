#include "convertlist.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace headline {
namespace {

using byte = unsigned char;

struct fileclose {
    const listfileops* ops;
    void operator()(std::FILE* f) const { ops->close(f); }
};

// Fixed text of an output line around the two fields, in Shift_JIS.
constexpr byte linestart[] = {0x81, 0xA1};                                // U+25A0
constexpr byte linemiddle[] = {0x82, 0xC5};                               // U+3067
constexpr byte lineend[] = {0x82, 0xAA, 0x8D, 0x58, 0x90, 0x56, 0x0D, 0x0A};  // U+304C U+66F4 U+65B0 CR LF
static_assert(sizeof linestart + sizeof linemiddle + sizeof lineend == fixedlinelength);

constexpr byte nothing[1] = {0};

struct field {
    const byte* data = nothing;  // never null: memcpy takes no null pointer
    std::size_t length = 0;
};

// True when `at` is the second byte of a double-byte character, given that
// `from` <= `at` begins a character. A byte outside the lead set always ends
// a character, so only the run of lead bytes right before `at` matters: it
// pairs up from its start, and an odd run leaves `at` as its trail byte.
bool istrailbyte(const byte* from, const byte* at, const leadbyteset& lead) {
    const byte* p = at;
    while (p > from && lead.contains(p[-1])) --p;
    return ((at - p) & 1) != 0;
}

// Finds the next field of a line's text [p, end) and moves p past its
// separator. Runs of TABs separate fields, so no field is empty; a TAB that
// is the trail byte of a character is text. A lone lead byte left at the end
// of the text is no field; a lead byte ending a longer field belongs to it.
bool nextfield(const byte*& p, const byte* end, const leadbyteset& lead, field& out) {
    while (p < end && *p == '\t') ++p;
    if (p == end || (p + 1 == end && lead.contains(*p))) return false;
    const byte* start = p;
    const byte* from = p;  // a character boundary
    for (;;) {
        const auto* tab = static_cast<const byte*>(std::memchr(from, '\t', static_cast<std::size_t>(end - from)));
        if (tab == nullptr) {
            out = {start, static_cast<std::size_t>(end - start)};
            p = end;
            return true;
        }
        if (!istrailbyte(from, tab, lead)) {
            out = {start, static_cast<std::size_t>(tab - start)};
            p = tab + 1;
            return true;
        }
        from = tab + 1;
    }
}

// Cuts a field to maxfieldlength bytes, one less where the cut would leave
// the first byte of a double-byte character at the end.
field cutfield(field f, const leadbyteset& lead) {
    if (f.length <= maxfieldlength) return f;
    const byte* last = f.data + maxfieldlength - 1;
    std::size_t keep = maxfieldlength;
    if (lead.contains(*last) && !istrailbyte(f.data, last, lead)) keep = maxfieldlength - 1;
    return {f.data, keep};
}

byte* append(byte* out, const void* from, std::size_t n) {
    std::memcpy(out, from, n);
    return out + n;
}

}  // namespace

std::optional<bytes> readlist(std::string path, const listfileops& ops) {
    std::unique_ptr<std::FILE, fileclose> file(ops.open(path.c_str()), fileclose{&ops});
    std::string().swap(path);
    if (!file) return std::nullopt;

    std::uint64_t length = 0;
    if (!ops.length(file.get(), length)) return std::nullopt;
    if (length > std::numeric_limits<std::size_t>::max() - 2) return std::nullopt;
    const auto size = static_cast<std::size_t>(length);

    bytes list;
    list.data = std::make_unique_for_overwrite<char[]>(size + 2);
    list.length = size;
    if (ops.read(file.get(), list.data.get(), size) != size) return std::nullopt;
    file.reset();
    list.data[size] = 0;
    list.data[size + 1] = 0;
    return list;
}

std::optional<bytes> formatlist(bytes list, const leadbyteset& lead, std::size_t maxlength) {
    const auto* const begin = reinterpret_cast<const byte*>(list.data.get());
    // The first zero byte ends the list; readlist put two after the content.
    const auto* const end = static_cast<const byte*>(std::memchr(begin, 0, list.length + 1));

    // Every line gives at most its own bytes plus the fixed text, so one
    // allocation from this bound holds any text; nothing is moved later.
    const auto lines = static_cast<std::uint64_t>(std::count(begin, end, '\n')) + 1;
    const std::uint64_t bound = static_cast<std::uint64_t>(end - begin) + lines * fixedlinelength;
    const auto capacity = static_cast<std::size_t>(std::min<std::uint64_t>(bound, maxlength));

    bytes text;
    text.data = std::make_unique_for_overwrite<char[]>(capacity + 1);
    auto* const outbegin = reinterpret_cast<byte*>(text.data.get());
    byte* out = outbegin;
    std::size_t room = capacity;

    for (const byte* cursor = begin; cursor < end;) {
        const auto* lf = static_cast<const byte*>(std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
        const byte* linestop = lf != nullptr ? lf : end;
        const auto* cr = static_cast<const byte*>(std::memchr(cursor, '\r', static_cast<std::size_t>(linestop - cursor)));
        const byte* textend = cr != nullptr ? cr : linestop;

        field first;
        field third;
        const byte* p = cursor;
        if (nextfield(p, textend, lead, first)) {
            field second;
            if (nextfield(p, textend, lead, second)) nextfield(p, textend, lead, third);
        }
        first = cutfield(first, lead);
        third = cutfield(third, lead);

        const std::size_t need = fixedlinelength + first.length + third.length;
        if (need > room) return std::nullopt;  // only when the text would pass maxlength
        room -= need;
        out = append(out, linestart, sizeof linestart);
        out = append(out, first.data, first.length);
        out = append(out, linemiddle, sizeof linemiddle);
        out = append(out, third.data, third.length);
        out = append(out, lineend, sizeof lineend);

        cursor = lf != nullptr ? lf + 1 : end;
    }
    list.data.reset();
    *out = 0;
    text.length = static_cast<std::size_t>(out - outbegin);
    return text;
}

std::optional<bytes> convertlist(std::string path, const leadbyteset& lead, const listfileops& ops) noexcept {
    try {
        auto list = readlist(std::move(path), ops);
        if (!list) return std::nullopt;
        return formatlist(std::move(*list), lead);
    } catch (...) {  // std::bad_alloc: allocation failed
        return std::nullopt;
    }
}

}  // namespace headline
