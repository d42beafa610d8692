// The split of a line into fields: runs of TABs separate them, a TAB
// after an odd run of lead bytes is text, a lone lead byte at the end of
// the text makes no field, the text ends at the first CR, and kept fields
// are cut to maxfieldlength (cutline, apart). Shared by formatlist and the
// check, so that both read a list by the same rules (with listformat.h).
// It changes no byte of the list. Floor: leadcounter.h, stopfinder.h,
// listformat.h, scanchoice.h.
// Internal to conversion/: included by the loops that split a list
// (convertlist.cpp and the check) and by writeline.h, for the fields.
//
// splitline takes an observer that hears what the split decides besides
// the fields: a TAB taken as a trail byte, a lone lead byte that makes no
// field, the stops after the text, and the fields before the cut.
// formatlist passes one that does nothing; its empty calls compile away,
// and, as it hears no stop after the fields, the split goes from there
// straight to the line's end (stopfinder::passtolineend).
#ifndef HEADLINE_CONVERSION_SPLITLINE_H
#define HEADLINE_CONVERSION_SPLITLINE_H

#include <cstddef>

#include "leadcounter.h"
#include "listformat.h"
#include "scanchoice.h"
#include "stopfinder.h"

// The split is always inlined into the loop that runs it, whose state then
// stays in registers: at its size the compiler may decide either way, and
// a call costs the loop a sixth of its speed or more. Where SSE2 is asked
// for, runsse2 inlines it already (scanchoice.h), and a function inlined
// before that would keep the SSE2 scans it calls out of line.
#if HEADLINE_SCAN_SSE2ASKED
#define HEADLINE_SPLITINLINE
#else
#define HEADLINE_SPLITINLINE [[gnu::always_inline]]
#endif

namespace headline {

struct field {
    const byte* data;
    std::size_t length;
};

// Cuts a field to maxfieldlength bytes, one less where the cut would leave
// the first byte of a double-byte character at the end.
template <typename scan>
inline field cutfield(field f, const leadcounter<scan>& lead) {
    if (f.length <= maxfieldlength) return f;
    const byte* last = f.data + maxfieldlength - 1;
    std::size_t keep = maxfieldlength;
    if (lead.set().contains(*last) && !lead.istrailbyte(f.data, last)) keep = maxfieldlength - 1;
    return {f.data, keep};
}

// A line's first and third fields, whole (splitline) or cut (cutline).
struct linefields {
    field first;
    field third;
    const byte* next;  // where the next line begins
};

// Hears nothing: what formatlist passes.
struct ignoresplit {
    // Whether tailstop hears anything: if not, the split takes no stop
    // after the fields but the line's end.
    static constexpr bool hearstail = false;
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
// ends at an LF or at the end of the list. The fields are whole: cutline
// cuts them.
template <typename scan, typename observer>
HEADLINE_SPLITINLINE inline linefields splitline(const byte* cursor, stopfinder<scan>& stops,
                                                 const leadcounter<scan>& lead, observer& seen) {
    // Cost: the fields in an array indexed by their count live in memory,
    // a store and a load for each. Trick: the three are named, and the
    // split goes through them in turn, so that they stay in registers.
    field first{cursor, 0}, second{cursor, 0}, third{cursor, 0};  // empty ones point into the list too
    int count = 0;
    const byte* start = cursor;  // of the field being scanned
    const byte* from = cursor;   // a character boundary in it
    const byte* stop = stops.next();
    // Scans field `f` from `stop`: true when a TAB ends it (`stop` stays
    // there); else the line's text ends at `stop`, and the text before it,
    // if any, is `f`.
    const auto take = [&](field& f) {
        for (; *stop == '\t'; stop = stops.next()) {
            if (stop == start) {  // a TAB before any text: part of a separator
                start = from = stop + 1;
            } else if (lead.istrailbyte(from, stop)) {
                seen.trailtab(stop, count);
                from = stop + 1;
            } else {
                f = {start, static_cast<std::size_t>(stop - start)};
                ++count;
                return true;
            }
        }
        if (stop > start && !(stop == start + 1 && lead.set().contains(*start))) {
            f = {start, static_cast<std::size_t>(stop - start)};
            ++count;
        } else if (stop == start + 1) {
            seen.lonelead(start);  // a lead byte, as it made no field
        }
        return false;
    };
    const auto passtab = [&] {
        start = from = stop + 1;
        stop = stops.next();
        return true;
    };
    // The third field's TAB is the first stop after the fields.
    (void)(take(first) && passtab() && take(second) && passtab() && take(third));
    if constexpr (observer::hearstail) {
        while (*stop != '\n' && !endslist(*stop)) {
            seen.tailstop(stop);
            stop = stops.next();
        }
    } else if (((lineendbits >> *stop) & 1) == 0) {  // *stop is a stop, below 0E
        stop = stops.passtolineend();
    }
    const field found[3] = {first, second, third};
    seen.fields(found, count);
    return {first, third, *stop == '\n' ? stop + 1 : stop};
}

// The line's kept fields cut to maxfieldlength, as the headline keeps them.
// Apart from the split, so that formatlist's common line, whose fields are
// shorter than any cut, takes no test for it (two a line, and in the 32-bit
// build the fields kept in memory meanwhile).
template <typename scan>
inline linefields cutline(linefields line, const leadcounter<scan>& lead) {
    return {cutfield(line.first, lead), cutfield(line.third, lead), line.next};
}

template <typename scan>
HEADLINE_SPLITINLINE inline linefields splitline(const byte* cursor, stopfinder<scan>& stops,
                                                 const leadcounter<scan>& lead) {
    ignoresplit nothing;
    return splitline(cursor, stops, lead, nothing);
}

}  // namespace headline

#endif
