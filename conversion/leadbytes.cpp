// The lead byte set built from its ranges, and code page 932's (leadbytes.h).
#include "leadbytes.h"

namespace headline {

leadbyteset leadbyteset::fromranges(const unsigned char* ranges, std::size_t count) {
    leadbyteset set;
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        const unsigned low = ranges[i];
        const unsigned high = ranges[i + 1];
        if (low == 0 && high == 0) break;
        for (unsigned b = low; b <= high; ++b) set.lead_[b] = true;
    }
    set.findruns();
    set.findfold();
    return set;
}

void leadbyteset::findruns() {
    runcount_ = 0;
    for (unsigned b = 0; b < 256; ++b) {
        if (!lead_[b] || (b > 0 && lead_[b - 1])) continue;
        if (runcount_ == maxruns) {
            runcount_ = -1;
            return;
        }
        unsigned high = b;
        while (high < 255 && lead_[high + 1]) ++high;
        runs_[static_cast<std::size_t>(2 * runcount_)] = static_cast<unsigned char>(b);
        runs_[static_cast<std::size_t>(2 * runcount_ + 1)] = static_cast<unsigned char>(high);
        ++runcount_;
    }
}

void leadbyteset::findfold() {
    folds_ = false;
    if (runcount_ == 0) return;
    unsigned count = 0;
    for (unsigned b = 0; b < 256; ++b) count += lead_[b] ? 1u : 0u;
    // No XOR, then each of one bit.
    for (unsigned x = 0; x < 256 && !folds_; x = x == 0 ? 1 : x << 1) {
        unsigned low = 255, high = 0;
        for (unsigned b = 0; b < 256; ++b) {
            if (!lead_[b]) continue;
            const unsigned folded = b ^ x;
            low = folded < low ? folded : low;
            high = folded > high ? folded : high;
        }
        if (high - low + 1 != count) continue;
        fold_ = {static_cast<unsigned char>(x), static_cast<unsigned char>(low), static_cast<unsigned char>(high)};
        folds_ = true;
    }
}

leadbyteset leadbytes932() {
    static constexpr unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
    return leadbyteset::fromranges(ranges, sizeof ranges);
}

}  // namespace headline
