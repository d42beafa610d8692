// Update-list conversion: turns the update list at a path into headline
// text, one line of text for each line of the list, built from the line's
// first and third fields (counting non-empty fields from one):
//   81 A1 (U+25A0 black square), first field, 82 C5 (U+3067 "de"),
//   third field, 82 AA 8D 58 90 56 (U+304C U+66F4 U+65B0 "ga koushin"),
//   CR LF
// The fixed bytes are Shift_JIS whatever the list's own encoding; the
// list's bytes pass unchanged.
//
// convertlist reads the list a piece at a time, on the calling thread,
// into a small window, and formats each piece's lines as soon as it is
// in, writing the text into the list's buffer (file length + 2 bytes),
// which then becomes the text's; a line longer than a piece has the rest
// read at once. formatlist runs the same format loop on a list already
// read whole, and readlist (listreader.h) reads a whole list at once,
// for the check and the tests; convertlist calls neither, and gives what
// the two give in turn. Nothing is kept between calls.
//
// Portable: no platform interface is used here. The lead byte set comes in
// as an argument; the plug-in fixes it from the system once, when loaded.
//
// The interface of conversion/, and its top: what a caller of convertlist
// and formatlist needs (leadbytes.h, listfileops.h, listformat.h,
// textbuffer.h), and no file of conversion/ includes it but
// convertlist.cpp.
#ifndef HEADLINE_CONVERSION_CONVERTLIST_H
#define HEADLINE_CONVERSION_CONVERTLIST_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "leadbytes.h"
#include "listfileops.h"
#include "listformat.h"
#include "textbuffer.h"

namespace headline {

// Formats a loaded list (as readlist gives it) into headline text. Consumes
// the list: the text is written over its lines as they are read, and the
// list's buffer becomes the text's, cut to the text's length + 1 bytes.
// Where the text outgrows the list, it moves once to a second buffer, sized
// from a bound on the rest; buffers come from the list's allocator. Fails
// when the text would be longer than `maxlength` or memory runs out, and
// then nothing stays allocated.
std::optional<bytes> formatlist(bytes list, const leadbyteset& lead, std::size_t maxlength = maxtextlength) noexcept;

// Bytes of the list that convertlist reads at a time: a piece that the
// processor's cache holds while its lines are formatted.
inline constexpr std::size_t listpiece = std::size_t{256} << 10;

// Converts the list at `path`: reads it in pieces of `piece` bytes, each
// formatted as soon as it has been read, on the calling thread. The text in
// a buffer of its length + 1 bytes from `with`, or nullopt with nothing
// left allocated; text, buffers and failures are those that readlist and
// then formatlist give on the whole list (a read that comes up short fails
// it, even past a zero byte that ends the list, and so does a list whose
// length or times differ after the last read from what they were at the
// open: it changed while it was read), though it calls neither. The path
// is released either way.
std::optional<bytes> convertlist(bytes path, const leadbyteset& lead, const textallocator& with = newallocator,
                                 const listfileops& ops = stdlistfileops, std::size_t piece = listpiece) noexcept;

}  // namespace headline

#endif
