// The scans with SSE2, sixteen bytes per step: the block's stops, the
// skip over long fields, and the lead bytes before a TAB read from one
// mask. Built where the target has SSE2 or may ask for it
// (HEADLINE_SCAN_SSE2). Internal to conversion/: included by withscan.h.
#ifndef HEADLINE_CONVERSION_SSE2SCAN_H
#define HEADLINE_CONVERSION_SSE2SCAN_H

#include <bit>
#include <cstdint>

#include "leadbytes.h"
#include "scantarget.h"

namespace headline {

#if HEADLINE_SCAN_SSE2
// With SSE2, sixteen bytes per step: a byte is below 0E where its unsigned
// minimum with 0D is itself. On a 32-bit target these functions alone are
// compiled for SSE2 by themselves; the loops that use them are compiled
// wholly for SSE2 through withscan, and inline them.
struct sse2scan {
    HEADLINE_SSE2FUNCTION static stopmask lowbytes(const byte* p) {
        stopmask mask = 0;
        for (int i = 0; i < blockbytes / 16; ++i)
            mask |= static_cast<stopmask>(lowflags(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i))))
                    << (16 * i);
        return mask;
    }

    // Bit i set where byte i of v is below 0E.
    HEADLINE_SSE2FUNCTION static unsigned lowflags(__m128i v) {
        const __m128i top = _mm_set1_epi8(0x0D);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)));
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
            if (lowflags(_mm_min_epu8(least64(p), least64(p + 64))) != 0) break;
        }
        for (; limit - p >= 64; p += 64) {
            if (lowflags(least64(p)) != 0) break;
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
            const int runs = lead.runcount();
            const bool vector = runs > 0 && !lead.contains('\t') && !lead.contains('\n');
            from_ = vector ? reinterpret_cast<std::uintptr_t>(begin) + 16 : UINTPTR_MAX;
            for (int i = 0; i < 2 && vector; ++i) {
                const int run = std::min(i, runs - 1);
                low_[i] = _mm_set1_epi8(static_cast<char>(lead.runlow(run)));
                width_[i] = _mm_set1_epi8(static_cast<char>(lead.runhigh(run) - lead.runlow(run)));
            }
        }

        // Whether before() tells the run before `at`: the list has 16
        // bytes before it, and the set one or two runs of values.
        bool covers(const byte* at) const { return reinterpret_cast<std::uintptr_t>(at) >= from_; }

        // The length of the run of lead bytes that ends right before `at`,
        // up to 16.
        HEADLINE_SSE2FUNCTION int before(const byte* at) const {
            return std::countl_one(leadflags(at - 16) << 16);  // bit 31 for at[-1]
        }

    private:
        // Bit i set where p[i] is a lead byte, for the 16 bytes from p: a
        // byte lies in a run where its distance above the run's low end,
        // taken modulo 256, is at most the run's width.
        HEADLINE_SSE2FUNCTION std::uint32_t leadflags(const byte* p) const {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i d0 = _mm_sub_epi8(v, low_[0]);
            const __m128i d1 = _mm_sub_epi8(v, low_[1]);
            const __m128i in = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(d0, width_[0]), d0),
                                            _mm_cmpeq_epi8(_mm_min_epu8(d1, width_[1]), d1));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(in));
        }

        __m128i low_[2];
        __m128i width_[2];
        std::uintptr_t from_;  // 16 bytes into the list, for sets of one or two runs
    };
};
#endif

}  // namespace headline

#endif
