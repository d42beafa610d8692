#include "convertlist.h"

#include <algorithm>
#include <bit>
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

// A blank line's text: the fixed bytes alone.
constexpr byte blankline[] = {0x81, 0xA1, 0x82, 0xC5, 0x82, 0xAA, 0x8D, 0x58, 0x90, 0x56, 0x0D, 0x0A};
static_assert(sizeof blankline == fixedlinelength);

// Short fields are copied as one block of this many bytes where the list
// has them; the output keeps as many spare bytes, so no copy runs past it.
constexpr std::size_t blockcopy = 32;

struct field {
    const byte* data;
    std::size_t length;
};

// Asks for the memory a scan reaches soon: the scans below are fast enough
// that the processor does not always fetch ahead in time by itself.
constexpr std::size_t fetchahead = 2048;
void prefetch(const byte* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

struct extent {
    const byte* end;       // the first zero byte
    std::uint64_t bound;  // the most text the lines before it can give
};

// Finds the first zero byte from p and bounds the text: a line gives the
// fixed text plus at most its own bytes, and at most two fields' worth of
// them. Works in blocks that compilers turn into vector code (a block's
// counts fit in a byte); a run of blocks without an LF counts only until it
// holds two fields' worth. [p, limit) is readable and holds a zero byte.
extent measurelist(const byte* p, const byte* limit) {
    constexpr std::size_t block = 128;
    std::uint64_t lines = 1;
    std::uint64_t counted = 0;
    std::size_t run = 0;  // bytes in blocks without an LF since the last LF
    for (; static_cast<std::size_t>(limit - p) >= block; p += block) {
        prefetch(p + fetchahead);
        byte lfs = 0;
        byte zeros = 0;
        for (std::size_t i = 0; i < block; ++i) {
            lfs = static_cast<byte>(lfs + (p[i] == '\n' ? 1 : 0));
            zeros = static_cast<byte>(zeros | (p[i] == 0 ? 1 : 0));
        }
        if (zeros != 0) break;
        lines += lfs;
        if (lfs != 0 || run < 2 * maxfieldlength) counted += block;
        run = lfs != 0 ? 0 : run + block;
    }
    for (; *p != 0; ++p) {
        lines += *p == '\n' ? 1 : 0;
        ++counted;
    }
    return {p, counted + lines * fixedlinelength};
}

bool isstop(byte b) { return b == '\t' || b == '\n' || b == '\r'; }

// Bit i is set where p[i] is below 0E, as TAB, LF and CR are, for the 64
// bytes from p or those before end. Eight bytes at a time where memory
// holds words little end first: adding 0x72 to the low seven bits of a byte
// sets its high bit from 0E up, without a carry into the next byte, and one
// multiplication gathers the eight high bits into the top byte.
std::uint64_t lowbytes(const byte* p, const byte* end) {
    std::uint64_t mask = 0;
    if (std::endian::native == std::endian::little && end - p >= 64) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highbits = ones * 0x80;
        for (unsigned i = 0; i < 8; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * i, sizeof w);
            const std::uint64_t low = ~(((w & ~highbits) + ones * (0x80 - 0x0E)) | w) & highbits;
            mask |= (((low >> 7) * 0x0102040810204080u) >> 56) << (8 * i);
        }
        return mask;
    }
    const auto n = std::min<std::ptrdiff_t>(64, end - p);
    for (std::ptrdiff_t i = 0; i < n; ++i) mask |= std::uint64_t{p[i] < 0x0E} << i;
    return mask;
}

// The TABs, LFs and CRs of the list in order, found 64 bytes at a time, so
// that the scan does not branch on every byte.
class stopfinder {
public:
    stopfinder(const byte* begin, const byte* end) : block_(begin), end_(end), mask_(lowbytes(begin, end)) {}

    // The next stop; the list's end when there is none.
    const byte* next() {
        for (;;) {
            while (mask_ == 0) {
                if (end_ - block_ <= 64) return end_;
                block_ += 64;
                prefetch(block_ + fetchahead);
                mask_ = lowbytes(block_, end_);
            }
            const byte* at = block_ + std::countr_zero(mask_);
            mask_ &= mask_ - 1;
            if (isstop(*at)) return at;
        }
    }

    // Passes over the stops before p.
    void skipto(const byte* p) {
        if (p - block_ >= 64) {
            block_ += (p - block_) / 64 * 64;
            mask_ = lowbytes(block_, end_);
        }
        mask_ &= ~std::uint64_t{0} << (p - block_);
    }

private:
    const byte* block_;
    const byte* end_;
    std::uint64_t mask_;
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

// Cuts a field to maxfieldlength bytes, one less where the cut would leave
// the first byte of a double-byte character at the end.
field cutfield(field f, const leadbyteset& lead) {
    if (f.length <= maxfieldlength) return f;
    const byte* last = f.data + maxfieldlength - 1;
    std::size_t keep = maxfieldlength;
    if (lead.contains(*last) && !istrailbyte(f.data, last, lead)) keep = maxfieldlength - 1;
    return {f.data, keep};
}

struct linefields {
    field first;
    field third;
    const byte* next;  // where the next line begins
};

// Splits the line at `cursor` (not blank) into fields. Runs of TABs
// separate fields, so no field is empty; a TAB that is the trail byte of a
// character is text. The text ends at the first CR or LF. A lone lead byte
// left at the end of the text is no field; a lead byte ending a longer
// field belongs to it. `stops` stands at the line's first stop.
linefields splitline(const byte* cursor, const byte* end, stopfinder& stops, const leadbyteset& lead) {
    field fields[3] = {{cursor, 0}, {cursor, 0}, {cursor, 0}};  // empty ones point into the list too
    int count = 0;
    const byte* start = cursor;  // of the field being scanned
    const byte* from = cursor;   // a character boundary in it
    const byte* stop = stops.next();
    for (; stop != end && *stop == '\t'; stop = stops.next()) {
        if (stop == start) {  // a TAB before any text: part of a separator
            start = from = stop + 1;
        } else if (istrailbyte(from, stop, lead)) {
            from = stop + 1;
        } else {
            fields[count++] = {start, static_cast<std::size_t>(stop - start)};
            if (count == 3) break;
            start = from = stop + 1;
        }
    }
    if (count < 3 && stop > start && !(stop == start + 1 && lead.contains(*start)))
        fields[count++] = {start, static_cast<std::size_t>(stop - start)};
    while (stop != end && *stop != '\n') stop = stops.next();
    return {cutfield(fields[0], lead), cutfield(fields[2], lead), stop != end ? stop + 1 : end};
}

byte* append(byte* out, const void* from, std::size_t n) {
    std::memcpy(out, from, n);
    return out + n;
}

// Kept out of line: inlined, a copy known to be at most 1024 bytes long
// becomes a string instruction that is slow to start.
[[gnu::noinline]] byte* appendlong(byte* out, const byte* from, std::size_t n) { return append(out, from, n); }

// Appends a field; a short one as a whole block, whose bytes past the field
// are overwritten by what follows.
byte* appendfield(byte* out, field f, const byte* listlimit) {
    if (f.length > blockcopy || listlimit - f.data < static_cast<std::ptrdiff_t>(blockcopy))
        return appendlong(out, f.data, f.length);
    std::memcpy(out, f.data, blockcopy);
    return out + f.length;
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
    const auto* const listlimit = begin + list.length + 2;  // readlist's two zero bytes
    // The first zero byte ends the list. One allocation from the bound holds
    // any text, so nothing is moved later.
    const auto [end, bound] = measurelist(begin, listlimit);
    const auto capacity = static_cast<std::size_t>(std::min<std::uint64_t>(bound, maxlength));

    bytes text;
    text.data = std::make_unique_for_overwrite<char[]>(capacity + 1 + blockcopy);
    auto* const outbegin = reinterpret_cast<byte*>(text.data.get());
    byte* out = outbegin;
    std::size_t room = capacity;

    stopfinder stops(begin, end);
    for (const byte* cursor = begin; cursor < end;) {
        if (*cursor == '\n') {  // blank lines, often many in a row
            do {
                if (room < sizeof blankline) return std::nullopt;
                room -= sizeof blankline;
                out = append(out, blankline, sizeof blankline);
            } while (*++cursor == '\n');
            stops.skipto(cursor);
            continue;
        }
        const linefields line = splitline(cursor, end, stops, lead);
        const std::size_t need = fixedlinelength + line.first.length + line.third.length;
        if (need > room) return std::nullopt;  // only when the text would pass maxlength
        room -= need;
        out = append(out, linestart, sizeof linestart);
        out = appendfield(out, line.first, listlimit);
        out = append(out, linemiddle, sizeof linemiddle);
        out = appendfield(out, line.third, listlimit);
        out = append(out, lineend, sizeof lineend);
        cursor = line.next;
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
