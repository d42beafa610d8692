// The rules of an update list that decide where its lines, their text and
// the list itself end, each written once: the scans, the split, the format
// loop and the check all take them from here, so that the check cannot
// tell a list's author other than what the conversion does. The split's
// own rules (fields, lead bytes, the cut) are splitline.h's. Internal to
// conversion/ and the check.
#ifndef HEADLINE_CONVERSION_LISTFORMAT_H
#define HEADLINE_CONVERSION_LISTFORMAT_H

#include "contract.h"
#include "textbuffer.h"

namespace headline {

// Bit b set for the stops b, the bytes that may end a field or a line's
// text: TAB, LF and CR. (The zero byte that ends the list stops the scans
// too, below.)
inline constexpr unsigned stopbits = 1u << '\t' | 1u << '\n' | 1u << '\r';
inline bool isstop(byte b) { return b < 32 && ((stopbits >> b) & 1) != 0; }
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

}  // namespace headline

#endif
