#include "checkcodepage.h"

#include <cstddef>
#include <iterator>

#include "listformat.h"

namespace headline {
namespace {

// The bytes that may follow a lead byte, as inclusive ranges (low, high);
// a pair (0, 0) ends them.
struct trailranges {
    unsigned codepage;
    byte ranges[6];
};

constexpr trailranges knowntrails[] = {
    {932, {0x40, 0x7E, 0x80, 0xFC}},
    {936, {0x40, 0x7E, 0x80, 0xFE}},
    {949, {0x41, 0x5A, 0x61, 0x7A, 0x81, 0xFE}},
    {950, {0x40, 0x7E, 0xA1, 0xFE}},
};

}  // namespace

checkcodepage::checkcodepage(unsigned number, const leadbyteset& lead) : number_(number), lead_(lead) {
    trail_.fill(true);
    for (const trailranges& known : knowntrails) {
        if (known.codepage != number) continue;
        trail_.fill(false);
        for (std::size_t i = 0; i + 1 < std::size(known.ranges) && known.ranges[i] != 0; i += 2)
            for (unsigned b = known.ranges[i]; b <= known.ranges[i + 1]; ++b) trail_[b] = true;
    }
}

}  // namespace headline
