// The scans without SSE2, in words of the target's own size: what a
// processor without SSE2 runs, and what the tests run beside the SSE2 scans.
// Floor: scanblock.h. Internal to conversion/: included by the loops that
// run withscan (scanchoice.h).
#ifndef HEADLINE_CONVERSION_PORTABLESCAN_H
#define HEADLINE_CONVERSION_PORTABLESCAN_H

#include <bit>
#include <cstring>

#include "leadbytes.h"
#include "listformat.h"
#include "scanblock.h"

namespace headline {

// The scans, as the split's template parameter: what tells a block's stops
// (lowbytes, for a whole block readable from p) and the lead bytes before a
// TAB (leadruns, for leadcounter).
//
// Without SSE2: testing a block one byte at a time would cost a compare and
// a shift per byte. Instead a word per step, where memory holds words
// little end first: adding 0x72 to the low seven bits of a byte sets its
// high bit from 0E up, without a carry into the next byte, and one
// multiplication gathers the high bits into the top bits of the word. Lead
// bytes are counted one at a time.
struct portablescan {
    static stopmask lowbytes(const byte* p) {
        if (std::endian::native != std::endian::little) return lowbytestail(p, p + scanblockbytes);
        using word = stopmask;
        constexpr int wordbytes = sizeof(word);
        constexpr auto ones = static_cast<word>(0x0101010101010101u);
        constexpr word highbits = ones * 0x80;
        // Bit 8k of the word to bit 7 * wordbytes + k (the low half of the
        // 64-bit constant does it for a 32-bit word).
        constexpr auto gather = static_cast<word>(0x0102040810204080u);
        stopmask mask = 0;
        for (int i = 0; i < scanblockbytes / wordbytes; ++i) {
            word w;
            std::memcpy(&w, p + wordbytes * i, sizeof w);
            const word low = ~(((w & ~highbits) + ones * (0x80 - stopceiling)) | w) & highbits;
            mask |= static_cast<stopmask>(static_cast<word>(((low >> 7) * gather) >> (7 * wordbytes)))
                    << (wordbytes * i);
        }
        return mask;
    }

    static const byte* skipquiet(const byte* p, const byte* /*limit*/) { return p; }

    struct leadruns {
        leadruns(const byte* /*begin*/, const leadbyteset& /*lead*/) {}
        static bool covers(const byte* /*at*/) { return false; }
        static unsigned others(const byte* /*at*/) { return 0; }
    };
};

}  // namespace headline

#endif
