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
    return set;
}

leadbyteset leadbytes932() {
    static constexpr unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
    return leadbyteset::fromranges(ranges, sizeof ranges);
}

}  // namespace headline
