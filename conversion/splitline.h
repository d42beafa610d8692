// The line and field split of an update list, shared by formatlist and the
// check, so that both read a list by the same rules. Internal to
// conversion/: it works on a loaded list (readlist's form) and changes no
// byte of it.
//
// splitline takes an observer that hears what the split decides besides
// the fields: a TAB taken as a trail byte, a lone lead byte that makes no
// field, the stops after the text, and the fields before the cut.
// formatlist passes one that does nothing; its empty calls compile away.
#ifndef HEADLINE_CONVERSION_SPLITLINE_H
#define HEADLINE_CONVERSION_SPLITLINE_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// SSE2 where the target always has it (every x86-64). A 32-bit x86 target
// may run where there is none (as Windows XP does): there the loops that
// split a list are built twice from one template, once wholly for SSE2 and
// once without any, and the processor is asked once per list which of the
// two to run (withscan). Built with HEADLINE_PORTABLESCAN (as a test does),
// the portable scans only.
#if defined(__SSE2__) && !defined(HEADLINE_PORTABLESCAN)
#define HEADLINE_SCAN_SSE2 1
#define HEADLINE_SCAN_SSE2ASKED 0
#define HEADLINE_SSE2FUNCTION
#include <emmintrin.h>
#elif defined(__i386__) && defined(__GNUC__) && !defined(HEADLINE_PORTABLESCAN)
#define HEADLINE_SCAN_SSE2 1
#define HEADLINE_SCAN_SSE2ASKED 1
#define HEADLINE_SSE2FUNCTION [[gnu::target("sse2")]]
#include <cpuid.h>
#include <emmintrin.h>
#else
#define HEADLINE_SCAN_SSE2 0
#define HEADLINE_SCAN_SSE2ASKED 0
#endif

#include "convertlist.h"
#include "leadbytes.h"

namespace headline {

struct field {
    const byte* data;
    std::size_t length;
};

// Asks for the memory a scan reaches soon, fetchahead bytes past p: the
// scans are fast enough that the processor does not always fetch ahead in
// time by itself. The address may lie past the list, so it is formed as an
// integer, not by pointer arithmetic; a prefetch never faults. (Compiled
// for a 32-bit processor without SSE, it is no instruction at all.)
inline constexpr std::size_t fetchahead = 2048;
inline void prefetchahead(const byte* p, std::size_t ahead = fetchahead) {
#if defined(__GNUC__)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + ahead));
#else
    (void)p;
    (void)ahead;
#endif
}

inline bool isstop(byte b) { return b == '\t' || b == '\n' || b == '\r'; }

// Bit b set for the stops b: TAB, LF and CR.
inline constexpr unsigned stopbits = 1u << '\t' | 1u << '\n' | 1u << '\r';

// The places of a block's stops, a bit per byte: a word of the target's
// own size, so that a 32-bit processor need not handle each in halves.
using stopmask = std::conditional_t<sizeof(std::size_t) >= 8, std::uint64_t, std::uint32_t>;
inline constexpr int blockbytes = 8 * sizeof(stopmask);

// Bit i is set where p[i] is below 0E, as TAB, LF, CR and zero are, for the
// block from p or the bytes of it before limit.
inline stopmask lowbytestail(const byte* p, const byte* limit) {
    stopmask mask = 0;
    const auto n = std::min<std::ptrdiff_t>(blockbytes, limit - p);
    for (std::ptrdiff_t i = 0; i < n; ++i) mask |= stopmask{p[i] < 0x0E} << i;
    return mask;
}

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
        if (std::endian::native != std::endian::little) return lowbytestail(p, p + blockbytes);
        using word = stopmask;
        constexpr int wordbytes = sizeof(word);
        constexpr auto ones = static_cast<word>(0x0101010101010101u);
        constexpr word highbits = ones * 0x80;
        // Bit 8k of the word to bit 7 * wordbytes + k (the low half of the
        // 64-bit constant does it for a 32-bit word).
        constexpr auto gather = static_cast<word>(0x0102040810204080u);
        stopmask mask = 0;
        for (int i = 0; i < blockbytes / wordbytes; ++i) {
            word w;
            std::memcpy(&w, p + wordbytes * i, sizeof w);
            const word low = ~(((w & ~highbits) + ones * (0x80 - 0x0E)) | w) & highbits;
            mask |= static_cast<stopmask>(static_cast<word>(((low >> 7) * gather) >> (7 * wordbytes)))
                    << (wordbytes * i);
        }
        return mask;
    }

    static const byte* skipquiet(const byte* p, const byte* /*limit*/) { return p; }

    struct leadruns {
        leadruns(const byte* /*begin*/, const leadbyteset& /*lead*/) {}
        static bool covers(const byte* /*at*/) { return false; }
        static int before(const byte* /*at*/) { return 0; }
    };
};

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

#if HEADLINE_SCAN_SSE2ASKED
inline bool hassse2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (d & bit_SSE2) != 0;
}

// Runs a loop with the SSE2 scans, compiled wholly for SSE2: every call in
// it that can be is inlined, and so compiled for SSE2 too (the scans, the
// lead count, the copies of fields), while the same functions called from
// the portable loop stay free of it.
template <typename loop>
[[gnu::target("sse2"), gnu::flatten, gnu::noinline]] auto runsse2(loop& run) {
    return run.template operator()<sse2scan>();
}

// runsse2 on a stack aligned to 16 bytes. GCC's code counts on that
// alignment, and code for SSE2 keeps vectors on the stack, where a
// misaligned one faults; but a host built by another compiler keeps the
// stack aligned to 4 bytes only. So the stack is aligned here, once per
// list, by a function of its own: inlined, it would not be.
template <typename loop>
[[gnu::force_align_arg_pointer, gnu::noinline]] auto alignrunsse2(loop& run) {
    return runsse2(run);
}
#endif

// Runs `run`, a generic lambda that takes the scans as its template
// parameter, with the scans this processor has; where that is not known
// when compiling, the processor is asked, once per call.
template <typename loop>
auto withscan(loop&& run) {
#if HEADLINE_SCAN_SSE2ASKED
    if (hassse2()) return alignrunsse2(run);
    return run.template operator()<portablescan>();
#elif HEADLINE_SCAN_SSE2
    return run.template operator()<sse2scan>();
#else
    return run.template operator()<portablescan>();
#endif
}

// The TABs, LFs and CRs of the list in order, up to its first zero byte.
// Cost: a test and a branch per byte, mispredicted at nearly every stop,
// and in realistic lists a stop comes every few bytes. Trick: a block of
// bytes is tested at once into a mask of the bytes below 0E (stops and zero
// bytes among them), and the stops are taken from it lowest bit first, one
// branch per stop. Reads each byte before the text is written over it.
template <typename scan>
class stopfinder {
public:
    // [begin, limit) is readable and holds a zero byte.
    stopfinder(const byte* begin, const byte* limit) : block_(begin), limit_(limit), mask_(scanblock(begin)) {}

    // The next TAB, LF or CR; at the end of the list, its first zero byte,
    // for good.
    const byte* next() {
        for (;;) {
            while (mask_ == 0) {
                block_ += blockbytes;
                prefetchahead(block_);
                mask_ = scanblock(block_);
                if (mask_ != 0) break;
                if constexpr (blockbytes < 64) {
                    block_ += blockbytes;
                    mask_ = scanblock(block_);
                    if (mask_ != 0) break;
                }
                // 64 bytes without a stop: likely a long field.
                block_ = scan::skipquiet(block_ + blockbytes, limit_) - blockbytes;
            }
            const byte* at = block_ + std::countr_zero(mask_);
            const byte b = *at;
            if (b == 0) return at;
            mask_ &= mask_ - 1;
            if (((stopbits >> b) & 1) != 0) return at;  // b is below 0E
        }
    }

    // Passes over the stops before p.
    void skipto(const byte* p) {
        if (p - block_ >= blockbytes) {
            block_ += (p - block_) / blockbytes * blockbytes;
            mask_ = scanblock(block_);
        }
        mask_ &= ~stopmask{0} << (p - block_);
    }

    // Takes the scan up again at p, over a list now readable up to `limit`
    // (a zero byte still before it), p included: the stops from p on.
    void resume(const byte* p, const byte* limit) {
        limit_ = limit;
        block_ = p;
        mask_ = scanblock(p);
    }

private:
    stopmask scanblock(const byte* p) const {
        return limit_ - p < blockbytes ? lowbytestail(p, limit_) : scan::lowbytes(p);
    }

    const byte* block_;
    const byte* limit_;
    stopmask mask_;
};

// Tells the second byte of a double-byte character from a character's
// first, in a buffer that starts at `begin`. A byte outside the lead set
// always ends a character, so only the run of lead bytes right before a
// byte matters: it pairs up from its start, and an odd run leaves the byte
// as its trail byte.
template <typename scan>
class leadcounter {
public:
    leadcounter(const byte* begin, const leadbyteset& lead) : runs_(begin, lead), lead_(&lead) {}

    const leadbyteset& set() const { return *lead_; }

    // True when `at` is a trail byte, given that `from` <= `at` begins a
    // character and is the list's start or follows a TAB or LF.
    bool istrailbyte(const byte* from, const byte* at) const {
        const byte* p = at;
        // Cost: a loop back over the run would test and branch once per
        // lead byte, at every TAB, mispredicted where runs vary in length.
        // Trick: with SSE2 the 16 bytes before `at` are tested at once,
        // where the list has them, and the run's length is read off a mask;
        // only a run of 16 or more goes on a byte at a time.
        if (runs_.covers(at)) {
            const int run = runs_.before(at);
            if (run < 16) return (run & 1) != 0;
            p = at - 16;
        }
        while (p > from && lead_->contains(p[-1])) --p;
        return ((at - p) & 1) != 0;
    }

private:
    typename scan::leadruns runs_;
    const leadbyteset* lead_;
};

// Cuts a field to maxfieldlength bytes, one less where the cut would leave
// the first byte of a double-byte character at the end.
template <typename scan>
inline field cutfield(field f, const leadcounter<scan>& lead) {
    if (f.length <= maxfieldlength) return f;
    const byte* last = f.data + maxfieldlength - 1;
    std::size_t keep = maxfieldlength;
    if (lead.set().contains(*last) && !lead.istrailbyte(f.data, last)) keep = maxfieldlength - 1;
    return {f.data, keep};
}

struct linefields {
    field first;
    field third;
    const byte* next;  // where the next line begins
};

// Hears nothing: what formatlist passes.
struct ignoresplit {
    // The TAB at `at` is the trail byte of a character in the field after
    // `fieldsbefore` complete ones.
    void trailtab(const byte* /*at*/, int /*fieldsbefore*/) {}
    // The lead byte at `at`, alone at the end of the text, makes no field.
    void lonelead(const byte* /*at*/) {}
    // A TAB or CR passed over after the fields, up to the line end; the
    // first CR among them ends the line's text.
    void tailstop(const byte* /*at*/) {}
    // The line's first `count` fields (at most 3), before the cut.
    void fields(const field* /*found*/, int /*count*/) {}
};

// Splits the line at `cursor` (not blank) into fields. Runs of TABs
// separate fields, so no field is empty; a TAB that is the trail byte of a
// character is text. The text ends at the first CR or LF. A lone lead byte
// left at the end of the text is no field; a lead byte ending a longer
// field belongs to it. `stops` stands at the line's first stop; the line
// ends at an LF or at the end of the list.
template <typename scan, typename observer>
inline linefields splitline(const byte* cursor, stopfinder<scan>& stops, const leadcounter<scan>& lead, observer& seen) {
    field fields[3] = {{cursor, 0}, {cursor, 0}, {cursor, 0}};  // empty ones point into the list too
    int count = 0;
    const byte* start = cursor;  // of the field being scanned
    const byte* from = cursor;   // a character boundary in it
    const byte* stop = stops.next();
    for (; *stop == '\t'; stop = stops.next()) {
        if (stop == start) {  // a TAB before any text: part of a separator
            start = from = stop + 1;
        } else if (lead.istrailbyte(from, stop)) {
            seen.trailtab(stop, count);
            from = stop + 1;
        } else {
            fields[count++] = {start, static_cast<std::size_t>(stop - start)};
            if (count == 3) break;
            start = from = stop + 1;
        }
    }
    if (count < 3 && stop > start && !(stop == start + 1 && lead.set().contains(*start)))
        fields[count++] = {start, static_cast<std::size_t>(stop - start)};
    else if (count < 3 && stop == start + 1)
        seen.lonelead(start);  // a lead byte, as it made no field
    while (*stop != '\n' && *stop != 0) {
        seen.tailstop(stop);
        stop = stops.next();
    }
    seen.fields(fields, count);
    return {cutfield(fields[0], lead), cutfield(fields[2], lead), *stop == '\n' ? stop + 1 : stop};
}

template <typename scan>
inline linefields splitline(const byte* cursor, stopfinder<scan>& stops, const leadcounter<scan>& lead) {
    ignoresplit nothing;
    return splitline(cursor, stops, lead, nothing);
}

}  // namespace headline

#endif
