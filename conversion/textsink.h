// Where the text goes: the place that the format loop keeps for the next
// line's text (textplace) and the sink that decides the rest (textsink):
// over the list itself, or in a buffer of the text's own, sized from a
// bound on the rest of the text (boundtext). Floor: writeline.h,
// scanblock.h (the fetch ahead), textbuffer.h.
//
// Internal to convertlist.cpp, the one file that includes it: internal
// linkage (an unnamed namespace), as writeline.h says why.
#ifndef HEADLINE_CONVERSION_TEXTSINK_H
#define HEADLINE_CONVERSION_TEXTSINK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "contract.h"
#include "listformat.h"
#include "scanblock.h"
#include "splitline.h"
#include "textbuffer.h"
#include "writeline.h"

namespace headline {
namespace {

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

// Where the text goes. First over the list itself: a line's text takes the
// place of the lines read so far and of its own line, which are no longer
// needed, and then the list's buffer becomes the text's. Lists whose lines
// give less text than they hold (dropping the second field and the date)
// need no more memory. The first line whose text does not fit there moves
// the text to a buffer of its own, sized once from a bound on the rest.
//
// The loop keeps where the next text goes in a textplace of its own, in
// registers, and places the common line by it alone (textplace::take);
// the sink, kept in memory, takes the rest out of line, each line with
// every test made (placechecked, putchecked), from the place that the loop
// hands it and back.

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
    [[gnu::noinline]] byte* placechecked(byte* at, std::size_t need, std::uintptr_t next, bool last,
                                         const byte* line, const byte* limit, bool& readrest) {
        out_ = at;
        if (!fits(next, need)) {
            if (!last) return readrest = true, nullptr;
            if (!moveout(line, limit)) return nullptr;
        }
        return place(need);
    }

    // Writes the text of `line`, whose place in the list is `lineplace`,
    // where placechecked places it: the lines that the loop's textplace does
    // not take. The list is readable up to `readable`. False as placechecked
    // gives null.
    [[gnu::noinline]] bool putchecked(byte* from, linefields line, std::uintptr_t lineplace,
                                      std::uintptr_t next, bool last, const byte* linebegin, const byte* limit,
                                      const byte* readable, bool& readrest) {
        const std::size_t need = fixedlinelength + line.first.length + line.third.length;
        byte* const at = placechecked(from, need, next, last, linebegin, limit, readrest);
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

}  // namespace
}  // namespace headline

#endif
