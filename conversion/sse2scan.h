// The scans with SSE2, sixteen bytes per step: the block's stops, the
// skip over long fields, and the lead bytes before a TAB read from one
// mask. Built where the target has SSE2 or may ask for it
// (HEADLINE_SCAN_SSE2, scanchoice.h). Floor: scanchoice.h, scanblock.h.
// Internal to conversion/: included by the loops that run withscan.
#ifndef HEADLINE_CONVERSION_SSE2SCAN_H
#define HEADLINE_CONVERSION_SSE2SCAN_H

#include <bit>
#include <cstdint>

#include "leadbytes.h"
#include "listformat.h"
#include "scanblock.h"
#include "scanchoice.h"

namespace headline {

#if HEADLINE_SCAN_SSE2
// With SSE2, sixteen bytes per step. Cost: a test of a range of values
// takes two operations (a minimum and a compare) before the mask is read.
// Trick: a saturating addition that carries the range's top past 7F sets
// the high bit of just the bytes above the range, which the mask reads
// as it is. On a 32-bit target these functions alone are
// compiled for SSE2 by themselves; the loops that use them are compiled
// wholly for SSE2 through withscan, and inline them.
struct sse2scan {
    HEADLINE_SSE2FUNCTION static stopmask lowbytes(const byte* p) {
        stopmask high = 0;
        for (int i = 0; i < scanblockbytes / 16; ++i)
            high |= static_cast<stopmask>(highflags(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i))))
                    << (16 * i);
        return static_cast<stopmask>(~high);
    }

    // Bit i set where byte i of v is 0E or above.
    HEADLINE_SSE2FUNCTION static unsigned highflags(__m128i v) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_adds_epu8(v, _mm_set1_epi8(0x80 - stopceiling))));
    }

    // Passes over the 64-byte strides from p that hold no byte below 0E,
    // as long as the list holds them whole (up to `limit`): where a long
    // field runs, one test per stride in place of a mask per block. The
    // least of the stride's bytes in each of the 16 places is below 0E
    // where any of them is. Cost: a test and a branch per stride, and a
    // scan this fast outruns the memory. Trick: strides of 128 bytes while
    // they are quiet, then of 64 to find the one with the stop; the memory
    // asked for twice as far ahead as the block scan asks (fetched too
    // late, it stalls; the block scan, between stops, gains nothing from
    // a farther fetch and loses on realistic lists).
    HEADLINE_SSE2FUNCTION static const byte* skipquiet(const byte* p, const byte* limit) {
        constexpr std::size_t skipahead = 2 * fetchahead;
        for (; limit - p >= 128; p += 128) {
            prefetchahead(p, skipahead);
            prefetchahead(p + 64, skipahead);
            if (highflags(_mm_min_epu8(least64(p), least64(p + 64))) != 0xFFFF) break;
        }
        for (; limit - p >= 64; p += 64) {
            if (highflags(least64(p)) != 0xFFFF) break;
        }
        return p;
    }

    // The least of the bytes in each of the 16 places of the 64 from p.
    HEADLINE_SSE2FUNCTION static __m128i least64(const byte* p) {
        const auto* const v = reinterpret_cast<const __m128i*>(p);
        return _mm_min_epu8(_mm_min_epu8(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                            _mm_min_epu8(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
    }

    // The run of lead bytes before a byte, read from the 16 bytes before it
    // tested at once against the lead set's ranges of values (code page 932
    // has two, the other double-byte code pages one).
    class leadruns {
    public:
        HEADLINE_SSE2FUNCTION leadruns(const byte* begin, const leadbyteset& lead) {
            // Two runs always, the second the first again where there is
            // one. A set without TAB and LF ends each run at the `from` of a
            // field (which follows a TAB or LF, or starts the list) by itself.
            // The test by addition takes runs of at most 128 values, as every
            // double-byte code page's are.
            const int runs = lead.runcount();
            bool vector = runs > 0 && !lead.contains('\t') && !lead.contains('\n');
            for (int i = 0; i < runs && vector; ++i) vector = lead.runhigh(i) - lead.runlow(i) <= 0x7F;
            from_ = vector ? reinterpret_cast<std::uintptr_t>(begin) + 16 : UINTPTR_MAX;
            for (int i = 0; i < 2 && vector; ++i) {
                const int run = std::min(i, runs - 1);
                low_[i] = _mm_set1_epi8(static_cast<char>(lead.runlow(run)));
                above_[i] = _mm_set1_epi8(static_cast<char>(0x7F - (lead.runhigh(run) - lead.runlow(run))));
            }
        }

        // Whether before() tells the run before `at`: the list has 16
        // bytes before it, and the set one or two runs of values.
        bool covers(const byte* at) const { return reinterpret_cast<std::uintptr_t>(at) >= from_; }

        // The length of the run of lead bytes that ends right before `at`,
        // up to 16.
        HEADLINE_SSE2FUNCTION int before(const byte* at) const {
            return std::countl_zero(otherflags(at - 16) << 16 | 0x8000u);  // bit 31 for at[-1]
        }

    private:
        // Bit i set where p[i] is not a lead byte, for the 16 bytes from p:
        // a byte lies in a run where its distance above the run's low end,
        // taken modulo 256, is at most the run's width, and so stays at
        // most 7F when 7F less the width is added.
        HEADLINE_SSE2FUNCTION std::uint32_t otherflags(const byte* p) const {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i out0 = _mm_adds_epu8(_mm_sub_epi8(v, low_[0]), above_[0]);
            const __m128i out1 = _mm_adds_epu8(_mm_sub_epi8(v, low_[1]), above_[1]);
            return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(out0, out1)));
        }

        __m128i low_[2];
        __m128i above_[2];  // 7F less the run's width
        std::uintptr_t from_;  // 16 bytes into the list, for sets of one or two runs
    };
};
#endif

}  // namespace headline

#endif
