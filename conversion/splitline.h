// The line and field split of an update list, shared by formatlist and the
// check, so that both read a list by the same rules. Internal to
// conversion/: it works on a loaded list (readlist's form) and changes no
// byte of it.
//
// splitline takes an observer that hears what the split decides besides
// the fields: a TAB taken as a trail byte, a lone lead byte that makes no
// field, the stops after the text, and the fields before the cut.
// formatlist passes one that does nothing; its empty calls compile away.
#ifndef HEADLINE_CONVERSION_SPLITLINE_H
#define HEADLINE_CONVERSION_SPLITLINE_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convertlist.h"
#include "leadbytes.h"

namespace headline {

using byte = unsigned char;

struct field {
    const byte* data;
    std::size_t length;
};

// Asks for the memory a scan reaches soon, fetchahead bytes past p: the
// scans are fast enough that the processor does not always fetch ahead in
// time by itself. The address may lie past the list, so it is formed as an
// integer, not by pointer arithmetic; a prefetch never faults.
inline constexpr std::size_t fetchahead = 2048;
inline void prefetchahead(const byte* p) {
#if defined(__GNUC__)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + fetchahead));
#else
    (void)p;
#endif
}

inline bool isstop(byte b) { return b == '\t' || b == '\n' || b == '\r'; }

// Bit i is set where p[i] is below 0E, as TAB, LF, CR and zero are, for the
// 64 bytes from p or those before limit. Eight bytes at a time where memory
// holds words little end first: adding 0x72 to the low seven bits of a byte
// sets its high bit from 0E up, without a carry into the next byte, and one
// multiplication gathers the eight high bits into the top byte.
inline std::uint64_t lowbytes(const byte* p, const byte* limit) {
    std::uint64_t mask = 0;
    if (std::endian::native == std::endian::little && limit - p >= 64) {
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
    const auto n = std::min<std::ptrdiff_t>(64, limit - p);
    for (std::ptrdiff_t i = 0; i < n; ++i) mask |= std::uint64_t{p[i] < 0x0E} << i;
    return mask;
}

// The TABs, LFs and CRs of the list in order, up to its first zero byte,
// found 64 bytes at a time so that the scan does not branch on every byte.
// Reads each byte before the text is written over it.
class stopfinder {
public:
    // [begin, limit) is readable and holds a zero byte.
    stopfinder(const byte* begin, const byte* limit) : block_(begin), limit_(limit), mask_(lowbytes(begin, limit)) {}

    // The next TAB, LF or CR; at the end of the list, its first zero byte,
    // for good.
    const byte* next() {
        for (;;) {
            while (mask_ == 0) {
                block_ += 64;
                prefetchahead(block_);
                mask_ = lowbytes(block_, limit_);
            }
            const byte* at = block_ + std::countr_zero(mask_);
            if (*at == 0) return at;
            mask_ &= mask_ - 1;
            if (isstop(*at)) return at;
        }
    }

    // Passes over the stops before p.
    void skipto(const byte* p) {
        if (p - block_ >= 64) {
            block_ += (p - block_) / 64 * 64;
            mask_ = lowbytes(block_, limit_);
        }
        mask_ &= ~std::uint64_t{0} << (p - block_);
    }

private:
    const byte* block_;
    const byte* limit_;
    std::uint64_t mask_;
};

// True when `at` is the second byte of a double-byte character, given that
// `from` <= `at` begins a character. A byte outside the lead set always ends
// a character, so only the run of lead bytes right before `at` matters: it
// pairs up from its start, and an odd run leaves `at` as its trail byte.
inline bool istrailbyte(const byte* from, const byte* at, const leadbyteset& lead) {
    const byte* p = at;
    while (p > from && lead.contains(p[-1])) --p;
    return ((at - p) & 1) != 0;
}

// Cuts a field to maxfieldlength bytes, one less where the cut would leave
// the first byte of a double-byte character at the end.
inline field cutfield(field f, const leadbyteset& lead) {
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

// Hears nothing: what formatlist passes.
struct ignoresplit {
    // The TAB at `at` is the trail byte of a character in the field after
    // `fieldsbefore` complete ones.
    void trailtab(const byte* /*at*/, int /*fieldsbefore*/) {}
    // The lead byte at `at`, alone at the end of the text, makes no field.
    void lonelead(const byte* /*at*/) {}
    // A TAB or CR passed over after the fields, up to the line end; the
    // first CR among them ends the line's text.
    void tailstop(const byte* /*at*/) {}
    // The line's first `count` fields (at most 3), before the cut.
    void fields(const field* /*found*/, int /*count*/) {}
};

// Splits the line at `cursor` (not blank) into fields. Runs of TABs
// separate fields, so no field is empty; a TAB that is the trail byte of a
// character is text. The text ends at the first CR or LF. A lone lead byte
// left at the end of the text is no field; a lead byte ending a longer
// field belongs to it. `stops` stands at the line's first stop; the line
// ends at an LF or at the end of the list.
template <typename observer>
inline linefields splitline(const byte* cursor, stopfinder& stops, const leadbyteset& lead, observer& seen) {
    field fields[3] = {{cursor, 0}, {cursor, 0}, {cursor, 0}};  // empty ones point into the list too
    int count = 0;
    const byte* start = cursor;  // of the field being scanned
    const byte* from = cursor;   // a character boundary in it
    const byte* stop = stops.next();
    for (; *stop == '\t'; stop = stops.next()) {
        if (stop == start) {  // a TAB before any text: part of a separator
            start = from = stop + 1;
        } else if (istrailbyte(from, stop, lead)) {
            seen.trailtab(stop, count);
            from = stop + 1;
        } else {
            fields[count++] = {start, static_cast<std::size_t>(stop - start)};
            if (count == 3) break;
            start = from = stop + 1;
        }
    }
    if (count < 3 && stop > start && !(stop == start + 1 && lead.contains(*start)))
        fields[count++] = {start, static_cast<std::size_t>(stop - start)};
    else if (count < 3 && stop == start + 1)
        seen.lonelead(start);  // a lead byte, as it made no field
    while (*stop != '\n' && *stop != 0) {
        seen.tailstop(stop);
        stop = stops.next();
    }
    seen.fields(fields, count);
    return {cutfield(fields[0], lead), cutfield(fields[2], lead), *stop == '\n' ? stop + 1 : stop};
}

inline linefields splitline(const byte* cursor, stopfinder& stops, const leadbyteset& lead) {
    ignoresplit nothing;
    return splitline(cursor, stops, lead, nothing);
}

}  // namespace headline

#endif
