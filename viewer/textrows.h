// The headline text of one conversion, held as execute returned it (the
// block stays locked while it is shown), and where each of its rows starts:
// the text pane draws a row on demand from these, so the text is never
// copied into a control, whatever its size.
#ifndef HEADLINE_VIEWER_TEXTROWS_H
#define HEADLINE_VIEWER_TEXTROWS_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "headline.h"

namespace headlineview {

class textrows {
public:
    textrows() = default;
    ~textrows() { release(); }
    textrows(const textrows&) = delete;
    textrows& operator=(const textrows&) = delete;

    // Takes over `block`, a text of `length` bytes from execute, and finds
    // its rows. Throws std::bad_alloc, keeping nothing, when the index
    // cannot be allocated; the caller still owns `block` then.
    void take(HGLOBAL block, std::size_t length);
    // Frees the block: no text, no rows.
    void release();

    std::size_t rows() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    std::size_t length() const { return length_; }
    // The longest row's bytes, for the width of the pane's column.
    std::size_t longest() const { return longest_; }
    // Row `i` without its line end.
    std::string_view row(std::size_t i) const;
    // Rows `first` to `last`, their line ends included: the plug-in's bytes.
    std::string_view span(std::size_t first, std::size_t last) const;
    std::string_view all() const { return {text_, length_}; }

private:
    HGLOBAL block_ = nullptr;
    const char* text_ = nullptr;
    std::size_t length_ = 0;
    std::size_t longest_ = 0;
    // Where each row starts, then the text's length, so that row i ends
    // where row i + 1 starts. The text is below 2 GiB (lengths are
    // 32-bit): 4 bytes a row.
    std::vector<std::uint32_t> starts_;
};

}  // namespace headlineview

#endif
