// Update lists for measuring the conversion, made the same way every time
// (a fixed seed and our own generator, not the standard library's
// distributions, whose results vary between implementations).
#ifndef HEADLINE_SUPPORT_GENERATEDLISTS_H
#define HEADLINE_SUPPORT_GENERATEDLISTS_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace headline::bench {

enum class listkind {
    // Site name, address, what was updated, date; TABs between, CR LF ends;
    // mostly double-byte Shift_JIS in the first and third fields.
    realistic,
    // Bare LFs: every byte in gives a line of fixed text out.
    blank,
    // First and third fields past the 1024-byte cut, long second fields.
    longfields,
};

struct listshape {
    std::string name;  // e.g. "realistic-64M"
    listkind kind;
    std::size_t size;  // bytes, exactly
};

// The lists the measurements use, smallest first.
std::vector<listshape> benchlists();

// A list by name: KIND-SIZE, with KIND realistic, blank or longfields and
// SIZE a whole number of MiB followed by M (as in "blank-32M") or of KiB
// followed by K (as in "realistic-10K"), 4 GiB at most.
std::optional<listshape> namedlist(const std::string& name);

// The bytes of a list; the same shape gives the same bytes.
std::string makelist(const listshape& shape);

// Writes the list to `path`; false when the file cannot be written.
bool writelist(const listshape& shape, const std::string& path);

}  // namespace headline::bench

#endif
