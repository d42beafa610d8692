// The lead byte set: byte values that begin a double-byte character in the
// system's ANSI code page. The byte after a lead byte belongs to the same
// character, so it is never a field separator. Ground floor: standard
// headers alone.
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

    // The set as runs of consecutive values, for scans that test many bytes
    // at once: runcount() of them, at most maxruns (code page 932 has two,
    // the other double-byte code pages one), the i-th from runlow(i) to
    // runhigh(i); -1 for a set of more runs.
    static constexpr int maxruns = 2;
    constexpr int runcount() const { return runcount_; }
    constexpr unsigned char runlow(int i) const { return runs_[static_cast<std::size_t>(2 * i)]; }
    constexpr unsigned char runhigh(int i) const { return runs_[static_cast<std::size_t>(2 * i + 1)]; }

    // The set as one run of values after each byte is XORed with
    // foldxor(), for scans that test a range at once: from foldlow() to
    // foldhigh(); false where no XOR of one bit or none makes it one run
    // (code page 932's two runs become A1-DC by XOR with 20, which swaps
    // 80-9F and A0-BF, and C0-DF and E0-FF).
    constexpr bool folds() const { return folds_; }
    constexpr unsigned char foldxor() const { return fold_.with; }
    constexpr unsigned char foldlow() const { return fold_.low; }
    constexpr unsigned char foldhigh() const { return fold_.high; }

private:
    void findruns();
    void findfold();

    std::array<bool, 256> lead_{};
    std::array<unsigned char, 2 * maxruns> runs_{};
    int runcount_ = 0;
    struct {
        unsigned char with, low, high;  // the XOR, the run's low and high ends
    } fold_{};
    bool folds_ = false;
};

// Code page 932 (Shift_JIS): 0x81-0x9F and 0xE0-0xFC.
leadbyteset leadbytes932();

}  // namespace headline

#endif
