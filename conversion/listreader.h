// The reading side of the conversion: an update list's file opened, its
// buffer (the file's length and two zero bytes) allocated, and its bytes
// read into it, whole or a piece at a time.
#ifndef HEADLINE_CONVERSION_LISTREADER_H
#define HEADLINE_CONVERSION_LISTREADER_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>

#include "listfile.h"
#include "textbuffer.h"

namespace headline {

struct fileclose {
    const listfileops* ops;
    void operator()(std::FILE* f) const { ops->close(f); }
};

// An open list file and the buffer it is read into: its length and two
// zero bytes, which stand there before any byte is read.
struct openlist {
    std::unique_ptr<std::FILE, fileclose> file;
    bytes list;
};

// Opens the file at `path` (released once the open has been tried), takes
// its length and allocates its buffer from `with`; nullopt, with the file
// closed, when any of them fails.
std::optional<openlist> startlist(bytes path, const textallocator& with, const listfileops& ops) noexcept;

// Reads the list's bytes from `from` up to `to`; false when they do not all
// arrive.
bool readpiece(openlist& open, const listfileops& ops, std::size_t from, std::size_t to) noexcept;

// Reads an open list a piece at a time, on the calling thread, for the
// format loop. A zero byte stands at the frontier, just past the last byte
// read (the list's own at its end): the loop stops there by itself and
// asks for more.
class piecereader {
public:
    piecereader(openlist& open, const listfileops& ops, std::size_t piece) noexcept;

    // Reads the first piece; false when it comes up short.
    bool start() noexcept { return readto(piece_ < size_ ? piece_ : size_); }

    const byte* frontier() const noexcept { return begin_ + read_; }

    // Reads the next piece, or all of the rest; the new frontier, or null
    // when the read comes up short.
    const byte* more(bool all) noexcept;

private:
    bool readto(std::size_t to) noexcept;

    openlist& open_;
    const listfileops& ops_;
    std::size_t piece_;
    std::size_t size_;
    byte* begin_;
    std::size_t read_ = 0;  // bytes read
};

}  // namespace headline

#endif
