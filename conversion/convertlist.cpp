// The format loop, and the two ways into it: formatlist on a list read
// whole, convertlist on a list read a piece at a time. The reading side
// (the file, the list's buffer, the pieces) is listreader.h's; the line and
// field split, shared with the check, splitline.h's; where the text goes,
// textsink.h's; the writing of a line, writeline.h's; the list's format,
// listformat.h's; the scans' choice, scanchoice.h's. The top of
// conversion/: it includes all of these, and only convertlist.h's callers
// include what it defines.
//
// The list's buffer (file length + 2 bytes), as the loop sees it in the
// middle of a list that it formats in place:
//
//   begin       out            cursor          frontier            end
//   | text      | free         | read, not     |0| not yet read    |0 0
//   | written   |              | yet formatted | |                 |
//
// - text written: the text of every line before the cursor;
// - free: what is left of the lines already formatted, which the next
//   lines' text may take;
// - read, not yet formatted: the lines from the cursor to the frontier;
// - the frontier's zero byte stands on the first byte not yet read, so
//   the scans stop there by themselves and the loop asks for a piece more;
//   the next piece's bytes overwrite it. At the list's end it is the
//   list's own first zero byte, and a second one follows.
// A list of more than a piece is read into the reader's window instead
// (listreader.h), and the list's buffer holds only the text, by the same
// rule: a line's text ends no later than the line would end there. The
// window holds the cursor, the frontier and the bytes between them; the
// loop tells places in the list by `listplace`. Fresh memory costs a page
// fault or more per page when first touched, so the list's buffer is then
// touched only as far as the text goes. A line longer than a piece, or
// text that outgrows its place, has the rest of the list read into the
// list's buffer, and the loop goes on in place as above.
// Where the text outgrows the list, it moves to a buffer of its own and
// "free" is that buffer's rest.
//
// Words the code uses:
// - piece: the bytes read at once (listpiece, 256 KiB), small enough for
//   the processor's cache to hold while its lines are formatted;
// - frontier: the end of what has been read, marked by a zero byte;
// - cursor: where the next line to format begins;
// - stop: a byte that may end a field or a line: TAB, LF, CR, and the zero
//   byte that ends the list or stands at the frontier;
// - lead count: how many lead bytes run right before a TAB; an odd run
//   makes the TAB the trail byte of a character, not a separator.
//
// The hot path, per line: formatloop -> splitline -> the stop scan
// (stopfinder::next, a block of 64 bytes a step, 32 on a 32-bit target)
// and, at each TAB after a field's text, the lead count
// (leadcounter::istrailbyte) -> putline, the copies of the two kept fields
// and the fixed text. Everything else runs once a piece or once a list.
// formatwithscan picks the scans once per list (withscan, scanchoice.h):
// on a 32-bit x86 target the whole loop is built twice, for SSE2 and
// without it.
#include "convertlist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "contract.h"
#include "listformat.h"
#include "listreader.h"
#include "portablescan.h"
#include "scanchoice.h"
#include "splitline.h"
#include "sse2scan.h"
#include "textsink.h"
#include "writeline.h"

namespace headline {
namespace {

// Eight blank lines in a row (areeightblanklines), and their text.
constexpr std::ptrdiff_t blankblocklines = 8;
constexpr std::array<byte, blankblocklines * sizeof fixedtext> blankblocktext = [] {
    std::array<byte, blankblocklines * sizeof fixedtext> text{};
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = fixedtext[i % sizeof fixedtext];
    return text;
}();

// Formats a list as far as it has been read, and reads on from `source`
// when it must. `first` tells where the bytes read and not yet formatted
// lie: in the list's buffer, or in the reader's window (listreader.h); a
// zero byte stands at the frontier (the list's own at its end, and then
// `source` may be null). A line that the frontier cuts waits for more of
// the list; so does a line whose text needs the list's bound, which only
// the whole list gives. No byte past the frontier's is read. Everything
// the loop keeps is local, so that it stays in registers: no byte of text
// written can alias it. Built once for each of the scans (withscan,
// scanchoice.h).
template <typename scan>
std::optional<bytes> formatloop(bytes& list, const leadbyteset& lead, std::size_t maxlength, const listview& first,
                                piecereader* source) {
    const auto listbegin = reinterpret_cast<std::uintptr_t>(list.data.get());
    textsink text(list, maxlength);
    textplace out = text.now();
    listview view = first;
    const byte* cursor = view.cursor;  // where the next line begins
    stopfinder<scan> stops(cursor, view.frontier + 1);
    leadcounter<scan> leads(view.begin, lead);
    // The place of a byte of the view's buffer in the list's buffer, as an
    // address (modulo the address space): its own where the loop works in
    // the list, that of the list's byte that it holds where it works in the
    // window.
    const auto shiftof = [listbegin](const listview& v) {
        return listbegin + v.offset - reinterpret_cast<std::uintptr_t>(v.begin);
    };
    std::uintptr_t shift = shiftof(view);
    const auto listplace = [&shift](const byte* p) { return reinterpret_cast<std::uintptr_t>(p) + shift; };
    // Takes the view that the reader hands back after reading on; false
    // when the read failed.
    const auto takeview = [&](const listview* next) {
        if (next == nullptr) return false;
        if (next->begin != view.begin) leads = leadcounter<scan>(next->begin, lead);
        view = *next;
        shift = shiftof(view);
        cursor = view.cursor;
        stops.resume(cursor, view.frontier + 1);  // a line not taken may have been split already
        return true;
    };
    for (;;) {
        if (endslist(*cursor)) {  // the list's first zero byte, or the frontier's
            if (view.last) break;
            // Past a zero byte no line is needed, but the rest is still read:
            // a read that comes up short fails the conversion.
            if (!takeview(cursor != view.frontier ? source->readrest(cursor) : source->readnextpiece(cursor)))
                return std::nullopt;
            continue;
        }
        // Blank lines, often many in a row. Cost: through splitline each
        // would take a stop scan, a split and a field copy for 12 fixed
        // bytes. Trick: a loop of its own copies the fixed text per LF.
        if (isblankline(cursor)) {
            // Cost: in a long run, the 12-byte copies go into fresh memory
            // and two stores a line. Trick: eight blank lines at once, one
            // place taken and 96 bytes copied as whole blocks; the place
            // holds exactly where the eight places one by one would.
            while (view.frontier + 2 - cursor >= blankblocklines && areeightblanklines(cursor)) {
                byte* const at = out.out;
                if (!out.take(listplace(cursor + blankblocklines), blankblocktext.size(), 0)) break;
                std::memcpy(at, blankblocktext.data(), blankblocktext.size());
                cursor += blankblocklines;
            }
            // The fixed text needs no spare bytes and may end where the next
            // line begins. The run stops at a line that the sink must place.
            if (isblankline(cursor)) {
                cursor = passblanklines(cursor, [&](const byte* lf) {
                    byte* const at = out.out;
                    if (!out.take(listplace(lf + 1), sizeof fixedtext, 0)) return false;
                    std::memcpy(at, fixedtext, sizeof fixedtext);
                    return true;
                });
            }
            if (isblankline(cursor)) {
                bool readrest = false;
                byte* const at = text.placechecked(out.out, sizeof fixedtext, listplace(cursor + 1), view.last, cursor,
                                                   view.frontier + 2, readrest);
                if (at != nullptr) {
                    std::memcpy(at, fixedtext, sizeof fixedtext);
                    out = text.now();
                    ++cursor;
                } else if (!readrest || !takeview(source->readrest(cursor))) {
                    return std::nullopt;
                }
            }
            stops.skipto(cursor);
            continue;
        }
        linefields line = splitline(cursor, stops, leads);
        const std::size_t need = fixedlinelength + line.first.length + line.third.length;
        // Cost: per line, the cut by the frontier, the text's place three
        // times over and, per field, its length and how far the list may be
        // read. Trick: a line that ends blockcopy bytes before the frontier
        // is not cut and has blockcopy bytes readable from each field; with
        // both fields short, one test of the place (textplace::take) is
        // left, and the line's writes are the block copies alone; fields
        // that short need no cut either (cutline). All other lines take the
        // sink's way, out of line.
        if (view.frontier - line.next >= static_cast<std::ptrdiff_t>(blockcopy) &&
            (line.first.length | line.third.length) < blockcopy) {
            if (byte* const at = out.out; out.take(listplace(cursor), need, blockcopy)) {
                putline(at, line, appendshort);
                cursor = line.next;
                continue;
            }
        }
        static_assert(blockcopy <= maxfieldlength, "a field shorter than blockcopy is never cut");
        line = cutline(line, leads);
        if (line.next == view.frontier && !view.last && view.frontier[-1] != '\n') {  // cut by the frontier
            if (!takeview(source->readnextpiece(cursor))) return std::nullopt;
            continue;
        }
        bool readrest = false;
        if (!text.putchecked(out.out, line, listplace(cursor), listplace(line.next), view.last, cursor,
                             view.frontier + 2, view.frontier + 1, readrest)) {  // none past the frontier's zero read
            if (!readrest || !takeview(source->readrest(cursor))) return std::nullopt;
            continue;
        }
        out = text.now();
        cursor = line.next;
    }
    return text.finish(out.out);
}

// formatloop with the scans this processor has.
std::optional<bytes> formatwithscan(bytes& list, const leadbyteset& lead, std::size_t maxlength,
                                    const listview& first, piecereader* source) {
    return withscan([&]<typename scan>() { return formatloop<scan>(list, lead, maxlength, first, source); });
}

}  // namespace

std::optional<bytes> formatlist(bytes list, const leadbyteset& lead, std::size_t maxlength) noexcept {
    if (!list.data) return std::nullopt;
    const auto* const begin = reinterpret_cast<const byte*>(list.data.get());
    const listview whole{.begin = begin, .cursor = begin, .frontier = begin + list.length, .offset = 0, .last = true};
    return formatwithscan(list, lead, maxlength, whole, nullptr);
}

// The list is read a piece at a time into a window that stays in the
// processor's cache, each piece's lines formatted before the next is read,
// so that the list's bytes never pass through main memory on their way to
// the text. A line longer than a piece, or text that outgrows the list,
// has the rest read at once.
std::optional<bytes> convertlist(bytes path, const leadbyteset& lead, const textallocator& with,
                                 const listfileops& ops, std::size_t piece) noexcept {
    auto open = startlist(std::move(path), with, ops);
    if (!open) return std::nullopt;
    piecereader reader{*open, ops, with, piece};
    const listview* first = reader.start();
    if (first == nullptr) return std::nullopt;
    auto text = formatwithscan(open->list, lead, maxtextlength, *first, &reader);
    // The text is whole only if the list did not change while it was read.
    if (!text || !unchangedsinceopened(*open, ops)) return std::nullopt;
    return text;
}

}  // namespace headline
