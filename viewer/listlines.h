// A list's lines as the check read them, for the line pane: the list's
// bytes, held as read, and where each line starts (4 bytes a line); and
// how a line's bytes divide into characters and fields, by the rules the
// check splits them by. Plain functions over bytes, with no Windows call.
#ifndef HEADLINE_VIEWER_LISTLINES_H
#define HEADLINE_VIEWER_LISTLINES_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "leadbytes.h"
#include "textbuffer.h"

namespace headlineview {

class listlines {
public:
    // Takes over `list` (readlist's bytes) and finds its lines; false,
    // keeping nothing, for a list of 4 GiB or more, which 4 bytes a line
    // cannot index. Throws std::bad_alloc, keeping nothing, when the index
    // cannot be allocated.
    bool take(headline::bytes list);
    void release();

    // Lines as the check counts them: an LF ends one, and the bytes after
    // the last LF, if any, are one more.
    std::uint64_t lines() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    bool has(std::uint64_t line) const { return line >= 1 && line <= lines(); }
    // Line `line` (from 1) without its LF; empty where there is none.
    std::string_view line(std::uint64_t line) const;

private:
    headline::bytes list_;
    // Where each line starts, then the list's length.
    std::vector<std::uint32_t> starts_;
};

// Whether the byte after a lead byte is a trail byte of its character, as
// the check splits a line: anything but what ends the text there (CR, LF,
// the zero byte that ends the list).
inline bool pairswithlead(unsigned char next) { return next != '\r' && next != '\n' && next != 0; }

// The length, 1 or 2, of the character at `at` in `line`.
std::size_t characterlength(std::string_view line, std::size_t at, const headline::leadbyteset& lead);

// The character, from 1, that byte `column` (from 1, as a finding gives
// it) of `line` falls in; a column past the line's last byte is the place
// after its last character.
std::uint64_t charactercolumn(std::string_view line, std::uint64_t column, const headline::leadbyteset& lead);

// A run of a line's bytes as the split reads them: a field's text (kept
// where the headline keeps it: the first and third fields, up to their
// cut), the TABs between fields, or the tail the text loses after its
// first CR.
enum class piecekind { field, separator, tail };

struct linepiece {
    std::size_t start = 0;
    std::size_t length = 0;
    piecekind kind = piecekind::field;
    int field = 0;  // a field's number, from 1; 0 for the others
    bool kept = false;
};

// The pieces of `line` (without its LF), in order, covering every byte;
// only those that reach past byte `from` are given (a pane shows a part of
// a long line, whose fields are still counted from its start).
std::vector<linepiece> splitpieces(std::string_view line, const headline::leadbyteset& lead, std::size_t from = 0);

// The start of the character that byte `at` of `line` falls in.
std::size_t characterstart(std::string_view line, std::size_t at, const headline::leadbyteset& lead);

}  // namespace headlineview

#endif
