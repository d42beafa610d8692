// The format loop and the text's place. The reading side (the file, the
// list's buffer, the pieces) is listreader.cpp; the line and field split,
// shared with the check, is splitline.h, and the rules of lines and of the
// list's end are listformat.h.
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
// formatwithscan picks the scans once per list (withscan, scanchoice.h): on a 32-bit
// x86 target the whole loop is built twice, for SSE2 and without it.
#include "convertlist.h"

#include <algorithm>
#include <cstring>

#include "contract.h"
#include "listformat.h"
#include "listreader.h"
#include "portablescan.h"
#include "scanchoice.h"
#include "splitline.h"
#include "sse2scan.h"

namespace headline {
namespace {

// The fixed text's three parts (listformat.h).
constexpr const byte* fixedstart = fixedtext;
constexpr const byte* fixedmiddle = fixedtext + fixedstartlength;
constexpr const byte* fixedtail = fixedtext + fixedstartlength + fixedmiddlelength;

// Short fields are copied as one block of this many bytes where the list
// has them; the output keeps as many spare bytes, so no copy runs past it.
constexpr std::size_t blockcopy = 32;

// Bounds the text of the lines from p up to the first zero byte: a line
// gives the fixed text plus at most its own bytes, and at most two fields'
// worth of them. Works in blocks that compilers turn into vector code (a
// block's counts fit in a byte); a run of blocks without an LF counts only
// until it holds two fields' worth. [p, limit) is readable and holds a zero.
std::uint64_t boundtext(const byte* p, const byte* limit) {
    constexpr std::size_t block = 128;
    std::uint64_t lines = 1;
    std::uint64_t counted = 0;
    std::size_t run = 0;  // bytes in blocks without an LF since the last LF
    for (; static_cast<std::size_t>(limit - p) >= block; p += block) {
        prefetchahead(p);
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
    return counted + lines * fixedlinelength;
}

byte* append(byte* out, const void* from, std::size_t n) {
    std::memcpy(out, from, n);
    return out + n;
}

// Kept out of line. Cost: inlined, a copy known to be at most 1024 bytes
// long becomes a string instruction (rep movsb), slow to start. The call
// to memcpy picks a copy for the length instead.
[[gnu::noinline]] byte* appendlong(byte* out, const byte* from, std::size_t n) { return append(out, from, n); }

// Whether the `n` bytes at p lie wholly before or wholly after `from`'s.
bool apart(const byte* p, std::size_t n, field from) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto field = reinterpret_cast<std::uintptr_t>(from.data);
    return at + n <= field || field + from.length <= at;
}

// Appends a field of at most blockcopy bytes, with blockcopy bytes
// readable from its start, as one block (see appendfield).
byte* appendshort(byte* out, field f) {
    HEADLINE_ASSERT(f.length <= blockcopy && apart(out, blockcopy, {f.data, blockcopy}));
    std::memcpy(out, f.data, blockcopy);
    return out + f.length;
}

// Appends a field. Cost: a copy of a length known only at run time is a
// call and branches on the length, for every field, and most kept fields
// are a few bytes long. Trick: a short field is copied as one fixed block
// of blockcopy bytes, a few vector moves, whose bytes past the field are
// overwritten by what follows; where the list may be read that far (up to
// `readable`). The text's buffer must have blockcopy bytes after `out`
// (up to `writable`), clear of the field (see textsink::clearof).
byte* appendfield(byte* out, field f, const byte* readable, [[maybe_unused]] const byte* writable) {
    HEADLINE_ASSERT(writable - out >= static_cast<std::ptrdiff_t>(f.length + blockcopy));
    if (f.length > blockcopy || readable - f.data < static_cast<std::ptrdiff_t>(blockcopy))
        return appendlong(out, f.data, f.length);
    return appendshort(out, f);
}

// Writes a line of text where nothing of the line's own bytes lies within
// the text's place and blockcopy bytes past it, which the text's buffer
// has; `appendf` appends a field. Always inlined. Cost: left to the
// compiler, it stays a call, once per line, with the fields passed through
// memory and the loop's registers kept around it.
template <typename appender>
[[gnu::always_inline]] inline void putline(byte* out, const linefields& line, appender&& appendf) {
    [[maybe_unused]] const std::size_t need = fixedlinelength + line.first.length + line.third.length;
    HEADLINE_ASSERT(apart(out, need + blockcopy, line.first) && apart(out, need + blockcopy, line.third));
    out = append(out, fixedstart, fixedstartlength);
    out = appendf(out, line.first);
    out = append(out, fixedmiddle, fixedmiddlelength);
    out = appendf(out, line.third);
    append(out, fixedtail, fixedtaillength);
}

// Writes a line of text over its own line, from its start or before: the
// fields move first, each to a place that ends before the next field
// starts, then the fixed text fills the gaps.
void putlineover(byte* out, const linefields& line) {
    byte* const middle = out + fixedstartlength + line.first.length;
    byte* const tail = middle + fixedmiddlelength + line.third.length;
    std::memmove(out + fixedstartlength, line.first.data, line.first.length);
    std::memmove(middle + fixedmiddlelength, line.third.data, line.third.length);
    std::memcpy(out, fixedstart, fixedstartlength);
    std::memcpy(middle, fixedmiddle, fixedmiddlelength);
    std::memcpy(tail, fixedtail, fixedtaillength);
}

// Where the text goes. First over the list itself: a line's text takes the
// place of the lines read so far and of its own line, which are no longer
// needed, and then the list's buffer becomes the text's. Lists whose lines
// give less text than they hold (dropping the second field and the date)
// need no more memory. The first line whose text does not fit there moves
// the text to a buffer of its own, sized once from a bound on the rest.
//
// The loop keeps where the next text goes in a textplace of its own, in
// registers, and places the common line by it alone (textplace::take);
// the sink, kept in memory, takes the rest out of line (placeslow,
// putslow), from the place that the loop hands it and back.

// Where the next line's text goes, as the loop keeps it.
struct textplace {
    byte* out;
    // Whether the text lies in a list no longer than maxlength, where it
    // needs no test against maxlength: text in place never passes the line
    // it is made from, so never the list's end.
    bool inlist;
    // Bytes that the text may take without a test where it lies out of
    // the list; 0 where the sink must decide every line, and of no meaning
    // where the text lies in the list.
    std::size_t room;

    // Takes the place at `out` for `need` bytes of text, and `spare` bytes
    // after them, clear of the line that begins at `line` in the list (or
    // of the next); false where the sink must decide (the text would not be
    // clear of it, has outgrown the list, or could pass maxlength). Cost:
    // the sink's three tests a line (fits, place, clearof), out of
    // registers. Trick: text in the list, which the list's length bounds,
    // needs only to be clear of the line; text in its own buffer only the
    // room.
    bool take(std::uintptr_t line, std::size_t need, std::size_t spare) {
        if (inlist) {
            if (line - reinterpret_cast<std::uintptr_t>(out) < need + spare) return false;
        } else if (need > room) {
            return false;
        }
        out += need;
        room -= need;
        return true;
    }
};

class textsink {
public:
    textsink(bytes& list, std::size_t maxlength)
        : list_(list),
          begin_(reinterpret_cast<byte*>(list.data.get())),
          out_(begin_),
          end_(begin_ + list.length + 2),
          limit_(maxlength),
          listbounds_(list.length <= maxlength) {}

    // Where the next line's text goes, for the loop to keep.
    textplace now() const {
        return {out_, inlist() && listbounds_, inlist() ? 0 : static_cast<std::size_t>(limit_ - used())};
    }

    // The place for `need` bytes of text, the text going on from `at`, of
    // the line that ends before `next`: in the list, before `next`, or in a
    // buffer of the text's own, moved out here when the lines from `line`
    // on have all been read, up to the list's end and its two zero bytes
    // before `limit` (`last`). Places in the list are addresses in the
    // list's buffer, where the list's bytes are or would be (listplace).
    // Null when the rest of the list must be read first (and `readrest` is
    // set), when memory runs out or when the text would pass maxlength.
    [[gnu::noinline]] byte* placeslow(byte* at, std::size_t need, std::uintptr_t next, bool last,
                                      const byte* line, const byte* limit, bool& readrest) {
        out_ = at;
        if (!fits(next, need)) {
            if (!last) return readrest = true, nullptr;
            if (!moveout(line, limit)) return nullptr;
        }
        return place(need);
    }

    // Writes the text of `line`, whose place in the list is `lineplace`,
    // where placeslow places it: the lines that the loop's textplace does
    // not take. The list is readable up to `readable`. False as placeslow
    // gives null.
    [[gnu::noinline]] bool putslow(byte* from, linefields line, std::uintptr_t lineplace,
                                   std::uintptr_t next, bool last, const byte* linebegin, const byte* limit,
                                   const byte* readable, bool& readrest) {
        const std::size_t need = fixedlinelength + line.first.length + line.third.length;
        byte* const at = placeslow(from, need, next, last, linebegin, limit, readrest);
        if (at == nullptr) return false;
        if (clearof(at, need, lineplace)) {
            putline(at, line, [&](byte* out, field f) { return appendfield(out, f, readable, end_); });
        } else {
            putlineover(at, line);
        }
        return true;
    }

    // The text, followed by a zero byte, in a buffer of just that size: the
    // list's, or else its own, the list's released first; the loop's place
    // `at` tells where the text ends.
    std::optional<bytes> finish(byte* at) {
        out_ = at;
        *out_ = 0;
        bytes text = inlist() ? std::move(list_) : std::move(own_);
        text.length = used();
        list_.data.reset();
        return fittext(std::move(text));
    }

private:
    bool inlist() const { return own_.data == nullptr; }
    std::size_t used() const { return static_cast<std::size_t>(out_ - begin_); }

    // Whether the `need` bytes of text of the line that ends before `next`
    // have their place: in the list, before `next`, or in a buffer of the
    // text's own.
    bool fits(std::uintptr_t next, std::size_t need) const {
        HEADLINE_ASSERT(!inlist() || reinterpret_cast<std::uintptr_t>(out_) <= next);  // the text never passes a line
        return !inlist() || need <= next - reinterpret_cast<std::uintptr_t>(out_);
    }

    // Moves the text to a buffer of its own, sized from a bound on the text
    // of the lines from `line` on, which must all have been read, up to the
    // list's end and its two zero bytes before `limit`; false when there is
    // no memory.
    bool moveout(const byte* line, const byte* limit) {
        const std::size_t used = this->used();
        const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(boundtext(line, limit), limit_ - used));
        limit_ = used + room;
        const std::size_t size = used + room + 1 + blockcopy;  // the text, its zero byte, the spare bytes
        own_ = allocatebuffer(size, *list_.data.get_deleter().from);
        if (!own_.data) return false;
        auto* const own = reinterpret_cast<byte*>(own_.data.get());
        std::memcpy(own, begin_, used);
        begin_ = own;
        out_ = own + used;
        end_ = own + size;
        return true;
    }

    // The place for `need` bytes of text that fit; null when the text would
    // pass maxlength.
    byte* place(std::size_t need) {
        if (need > limit_ - used()) return nullptr;  // the bound holds any text
        byte* at = out_;
        out_ += need;
        return at;
    }

    // Whether a line's text at `at` is clear of the line, whose place in
    // the list is `line`, with blockcopy bytes to spare. A line in the
    // reader's window is clear of any text, but the spare bytes must still
    // lie in the list's buffer, which the line's place tells too.
    bool clearof(const byte* at, std::size_t need, std::uintptr_t line) const {
        HEADLINE_ASSERT(!inlist() || reinterpret_cast<std::uintptr_t>(at) <= line);
        return !inlist() || line - reinterpret_cast<std::uintptr_t>(at) >= need + blockcopy;
    }

    bytes& list_;
    bytes own_;
    byte* begin_;  // of the text
    byte* out_;    // where the next line's text goes, as the loop last handed it
    // The end of the text's buffer: the list's, its two zero bytes included,
    // or its own, with blockcopy spare bytes.
    const byte* end_;
    std::size_t limit_;  // the text's greatest length
    bool listbounds_;    // whether the list's length is within it
};

// Formats a list as far as it has been read, and reads on from `source`
// when it must. `first` tells where the bytes read and not yet formatted
// lie: in the list's buffer, or in the reader's window (listreader.h); a
// zero byte stands at the frontier (the list's own at its end, and then
// `source` may be null). A line that the frontier cuts waits for more of
// the list; so does a line whose text needs the list's bound, which only
// the whole list gives. No byte past the frontier's is read. Everything
// the loop keeps is local, so that it stays in registers: no byte of text
// written can alias it. Built once for each of the scans (withscan, scanchoice.h).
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
            // The fixed text needs no spare bytes and may end where the next
            // line begins. The run stops at a line that the sink must place.
            cursor = passblanklines(cursor, [&](const byte* lf) {
                byte* const at = out.out;
                if (!out.take(listplace(lf + 1), sizeof fixedtext, 0)) return false;
                std::memcpy(at, fixedtext, sizeof fixedtext);
                return true;
            });
            if (isblankline(cursor)) {
                bool readrest = false;
                byte* const at = text.placeslow(out.out, sizeof fixedtext, listplace(cursor + 1), view.last, cursor,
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
        const linefields line = splitline(cursor, stops, leads);
        const std::size_t need = fixedlinelength + line.first.length + line.third.length;
        // Cost: per line, the cut by the frontier, the text's place three
        // times over and, per field, its length and how far the list may be
        // read. Trick: a line that ends blockcopy bytes before the frontier
        // is not cut and has blockcopy bytes readable from each field; with
        // both fields short, one test of the place (textplace::take) is
        // left, and the line's writes are the block copies alone. All other
        // lines take the sink's way, out of line.
        if (view.frontier - line.next >= static_cast<std::ptrdiff_t>(blockcopy) &&
            (line.first.length | line.third.length) < blockcopy) {
            if (byte* const at = out.out; out.take(listplace(cursor), need, blockcopy)) {
                putline(at, line, appendshort);
                cursor = line.next;
                continue;
            }
        }
        if (line.next == view.frontier && !view.last && view.frontier[-1] != '\n') {  // cut by the frontier
            if (!takeview(source->readnextpiece(cursor))) return std::nullopt;
            continue;
        }
        bool readrest = false;
        if (!text.putslow(out.out, line, listplace(cursor), listplace(line.next), view.last, cursor, view.frontier + 2,
                          view.frontier + 1, readrest)) {  // no byte past the frontier's zero has been read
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
