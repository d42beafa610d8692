// The update list's format and the text's, each fact written once: the
// bytes that stop a scan and where lines, their text and the list end, the
// cut of a kept field, the fixed text of a headline and the longest text.
// The scans, the split, the format loop and the check all take them from
// here, so that the check cannot tell a list's author other than what the
// conversion does. The split's own rules (fields, lead bytes) are
// splitline.h's. Ground floor: includes contract.h alone. Internal to
// conversion/ and the check.
#ifndef HEADLINE_CONVERSION_LISTFORMAT_H
#define HEADLINE_CONVERSION_LISTFORMAT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "contract.h"

namespace headline {

// A byte of a list or a text, compared as unsigned whatever char is.
using byte = unsigned char;

// Bit b set for the stops b, the bytes that may end a field or a line's
// text: TAB, LF and CR. (The zero byte that ends the list stops the scans
// too, below.)
inline constexpr unsigned stopbits = 1u << '\t' | 1u << '\n' | 1u << '\r';
inline bool isstop(byte b) { return b < 32 && ((stopbits >> b) & 1) != 0; }

// Every stop and the zero byte lie below this byte, and the scans test a
// block's bytes against it alone: a byte below it is a stop, the list's end,
// or one of the few others that the scan passes over (0x01-0x08, 0x0B,
// 0x0C).
inline constexpr byte stopceiling = 0x0E;
static_assert(stopbits >> stopceiling == 0, "every stop lies below the ceiling");
static_assert(((stopbits >> (stopceiling - 1)) & 1) != 0, "the ceiling is the byte right above the highest stop");

// Bit b set for the bytes that end a line: LF, and the zero byte that ends
// the list.
inline constexpr unsigned lineendbits = 1u << '\n' | 1u;

// The first zero byte ends the list: no line starts at it or after it, and
// it ends the line it stands in. (The format loop also marks the end of
// what it has read so far with one.)
inline bool endslist(byte b) { return b == 0; }

// A line with nothing before its LF is blank: it is a line of its own, with
// no fields, so its headline is the fixed text alone. Passes the blank
// lines from `cursor`, which is one, telling `each` the LF of each one, as
// long as `each` takes it (returns true); returns the first line not
// passed: one that is not blank, or the one that `each` did not take.
inline bool isblankline(const byte* at) { return *at == '\n'; }
template <typename perline>
inline const byte* passblanklines(const byte* cursor, perline&& each) {
    HEADLINE_ASSERT(isblankline(cursor));
    do {
        if (!each(cursor)) break;
    } while (isblankline(++cursor));
    return cursor;
}

// Whether the eight lines from `at` are all blank: its eight bytes all LFs
// (at least eight readable), tested as one word.
inline bool areeightblanklines(const byte* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word == 0x0A0A0A0A0A0A0A0Aull;
}

// Each field kept in the output is cut to at most this many bytes.
inline constexpr std::size_t maxfieldlength = 1024;

// Fixed text of an output line, in Shift_JIS: U+25A0 before the first
// field, U+3067 before the third, U+304C U+66F4 U+65B0 CR LF after it. A
// blank line's text is these bytes alone.
inline constexpr byte fixedtext[] = {0x81, 0xA1, 0x82, 0xC5, 0x82, 0xAA, 0x8D, 0x58, 0x90, 0x56, 0x0D, 0x0A};
// Bytes of fixed text in each output line, and of its three parts: before
// the first field, before the third, after it.
inline constexpr std::size_t fixedlinelength = sizeof fixedtext;
inline constexpr std::size_t fixedstartlength = 2;
inline constexpr std::size_t fixedmiddlelength = 2;
inline constexpr std::size_t fixedtaillength = 8;
static_assert(fixedlinelength == 12);
static_assert(fixedstartlength + fixedmiddlelength + fixedtaillength == fixedlinelength);

// The host interface carries lengths as 32-bit signed integers.
inline constexpr std::size_t maxtextlength = 0x7FFFFFFF;

}  // namespace headline

#endif
