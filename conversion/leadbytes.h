// The lead byte set: byte values that begin a double-byte character in the
// system's ANSI code page. The byte after a lead byte belongs to the same
// character, so it is never a field separator.
#ifndef HEADLINE_CONVERSION_LEADBYTES_H
#define HEADLINE_CONVERSION_LEADBYTES_H

#include <array>
#include <cstddef>

namespace headline {

class leadbyteset {
public:
    // The empty set: every character is a single byte.
    constexpr leadbyteset() = default;

    // From inclusive ranges given as pairs (low, high), the way the system
    // reports them; a pair (0, 0) or the end of the array ends the list.
    static leadbyteset fromranges(const unsigned char* ranges, std::size_t count);

    constexpr bool contains(unsigned char b) const { return lead_[b]; }

private:
    std::array<bool, 256> lead_{};
};

// Code page 932 (Shift_JIS): 0x81-0x9F and 0xE0-0xFC.
leadbyteset leadbytes932();

}  // namespace headline

#endif
