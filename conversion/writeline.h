// The writing of a headline line: the fixed text and the two kept fields
// copied into the text's buffer, the short fields as one block each, and
// the line written over its own bytes where its text lies on them. The
// format loop's (convertlist.cpp) and the sink's (textsink.h) hot path.
// Floor: splitline.h (the fields), listformat.h (the fixed text).
//
// Internal to convertlist.cpp, the one file that includes it: its
// functions have internal linkage (an unnamed namespace), so that the code
// generated is that of one file, as the compiler inlines them or keeps
// them local (on a 32-bit target a local function takes its arguments in
// registers).
#ifndef HEADLINE_CONVERSION_WRITELINE_H
#define HEADLINE_CONVERSION_WRITELINE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "contract.h"
#include "listformat.h"
#include "splitline.h"

namespace headline {
namespace {

// The fixed text's three parts (listformat.h).
constexpr const byte* fixedstart = fixedtext;
constexpr const byte* fixedmiddle = fixedtext + fixedstartlength;
constexpr const byte* fixedtail = fixedtext + fixedstartlength + fixedmiddlelength;

// Short fields are copied as one block of this many bytes where the list
// has them; the output keeps as many spare bytes, so no copy runs past it.
constexpr std::size_t blockcopy = 32;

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

}  // namespace
}  // namespace headline

#endif
