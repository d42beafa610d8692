// The reading side of the conversion: an update list's file opened, its
// buffer (the file's length and two zero bytes) allocated, and its bytes
// read into it, whole (readlist) or a piece at a time (piecereader).
// Floor: listfileops.h, listformat.h, textbuffer.h.
#ifndef HEADLINE_CONVERSION_LISTREADER_H
#define HEADLINE_CONVERSION_LISTREADER_H

#include <cstddef>
#include <optional>

#include "listfileops.h"
#include "listformat.h"
#include "textallocator.h"
#include "textbuffer.h"

namespace headline {

// An open list file, closed by its table's call when it goes.
class heldlistfile {
public:
    heldlistfile(listhandle file, const listfileops& ops) noexcept : file_(file), ops_(&ops) {}
    heldlistfile(heldlistfile&& other) noexcept : file_(other.file_), ops_(other.ops_) { other.file_ = nolistfile; }
    heldlistfile(const heldlistfile&) = delete;
    heldlistfile& operator=(const heldlistfile&) = delete;
    heldlistfile& operator=(heldlistfile&&) = delete;
    ~heldlistfile() {
        if (file_ != nolistfile) ops_->close(file_);
    }

    listhandle get() const noexcept { return file_; }
    explicit operator bool() const noexcept { return file_ != nolistfile; }

private:
    listhandle file_;
    const listfileops* ops_;
};

// An open list file, its status when it was opened, and the buffer it is
// read into: its length and two zero bytes, which stand there before any
// byte is read.
struct listfileandbuffer {
    heldlistfile file;
    liststatus opened;
    bytes list;
};

// Loads the file at the path in `path` (a text, as maketext makes it) as
// stored, followed by two zero bytes, into a buffer from `with`, with the
// opening that convertlist uses; `length` is the file's length. Fails
// (nullopt) when the file cannot be opened, is not a regular file, its
// length cannot be taken or held in memory, the buffer cannot be
// allocated, the read comes up short, or the file's length or times differ
// after the read from what they were at the open.
// The path is released once the open has been tried; the file is closed on
// every path.
std::optional<bytes> readlist(bytes path, const textallocator& with = newallocator,
                              const listfileops& ops = stdlistfileops) noexcept;

// Opens the file at `path` (released once the open has been tried), takes
// its status and allocates its buffer from `with`; nullopt, with the file
// closed, when any of them fails.
std::optional<listfileandbuffer> startlist(bytes path, const textallocator& with, const listfileops& ops) noexcept;

// Asks the open file again, after its last read: true when its status is
// what it was when it was opened. A list written to while it was read
// (rewritten, cut, grown) was read as a mix of two lists, which no text
// may come from.
bool unchangedsinceopened(const listfileandbuffer& open, const listfileops& ops) noexcept;

// Reads the list's bytes from `from` up to `to` into their place in its
// buffer; false when they do not all arrive.
bool readintobuffer(listfileandbuffer& open, const listfileops& ops, std::size_t from, std::size_t to) noexcept;

// Where the format loop stands after a read: the list's bytes from
// `cursor` up to `frontier`, not yet formatted, lie in the buffer that
// starts at `begin`, which holds the list from its byte `offset` on; a zero
// byte stands at the frontier. `last` when the frontier is the list's end;
// then a second zero byte follows it.
struct listview {
    const byte* begin;
    const byte* cursor;
    const byte* frontier;
    std::size_t offset;
    bool last;
};

// Reads an open list a piece at a time, on the calling thread, for the
// format loop. A list of more than a piece is read into a window of two
// pieces: the line that the frontier cuts moves to the window's start and
// the next piece follows it. So the list's own buffer, fresh memory that
// costs a page fault or more per page at the first touch, is touched only
// where the text is written, and a list whose text is shorter than itself
// never has its bytes in it. A line longer than a piece, or a loop that
// asks for it, has the rest of the list read at once into the list's own
// buffer, at its place there, with the unformatted bytes before it; from
// then on the loop works in the list's buffer, as on a list read whole.
class piecereader {
public:
    piecereader(listfileandbuffer& open, const listfileops& ops, const textallocator& with, std::size_t piece) noexcept;

    // Each read hands back the view after it, which stays valid until the
    // next read; null when the read comes up short or memory runs out.

    // Reads the first piece: the whole of a list no longer than a piece,
    // into the list's buffer.
    const listview* start() noexcept;

    // Reads on from the last view, whose lines before `cursor` are
    // formatted: the next piece (all of the rest where the bytes from the
    // cursor fill a piece, or the loop already works in the list's buffer).
    const listview* readnextpiece(const byte* cursor) noexcept;

    // Reads all of the rest of the list, as above.
    const listview* readrest(const byte* cursor) noexcept;

private:
    const listview* readrestafter(std::size_t from, const byte* cursor) noexcept;
    std::size_t placeinlist(const byte* cursor) const noexcept;

    listfileandbuffer& open_;
    const listfileops& ops_;
    std::size_t piece_;
    std::size_t size_;
    byte* list_;
    bytes window_;
    std::size_t read_ = 0;  // bytes read
    listview view_{};
};

}  // namespace headline

#endif
