// The skip over quiet strides with AVX2 (avx2scan.h), compiled for AVX2
// by its functions' own target: the only code of the conversion that is.
// Its vectors stay in registers, so that it needs no stack aligned to
// 32 bytes, which a 32-bit host need not keep.
#include "avx2scan.h"

#if HEADLINE_SCAN_AVX2
#include <immintrin.h>

#include <cstddef>

#include "scanblock.h"

namespace headline {
namespace {

// The least of the bytes in each of the 32 places of the 64 from p.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i least64(const byte* p) {
    const auto* const v = reinterpret_cast<const __m256i*>(p);
    return _mm256_min_epu8(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1));
}

// Whether every byte of v is 0E or above: the addition that carries 0E up
// past 7F sets the high bit of just those (sse2scan::highflags).
[[gnu::target("avx2"), gnu::always_inline]] inline bool allquiet(__m256i v) {
    return _mm256_movemask_epi8(_mm256_adds_epu8(v, _mm256_set1_epi8(0x80 - stopceiling))) == -1;
}

}  // namespace

// Strides of 256 bytes while they are quiet, then of 64 to find the one
// with the stop; the memory asked for as far ahead as sse2scan::skipquiet
// asks. Wider strides than the SSE2 skip's 128 bytes, and each four loads
// of 32 bytes: on long fields held in the cache it keeps up with memchr,
// where the SSE2 skip runs at 0.85-0.9 of its rate.
[[gnu::target("avx2")]] const byte* skipquietavx2(const byte* p, const byte* limit) {
    constexpr std::size_t skipahead = 2 * fetchahead;
    for (; limit - p >= 256; p += 256) {
        for (int i = 0; i < 4; ++i) prefetchahead(p + 64 * i, skipahead);
        const __m256i low = _mm256_min_epu8(_mm256_min_epu8(least64(p), least64(p + 64)),
                                            _mm256_min_epu8(least64(p + 128), least64(p + 192)));
        if (!allquiet(low)) break;
    }
    for (; limit - p >= 64; p += 64) {
        if (!allquiet(least64(p))) break;
    }
    return p;
}

}  // namespace headline
#endif
