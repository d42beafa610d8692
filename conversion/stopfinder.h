// Finding the stops of a list (TAB, LF, CR and the zero byte that ends it)
// a block at a time, with the scans as a template parameter. Floor:
// scanblock.h, listformat.h. Internal to conversion/: included by
// splitline.h.
#ifndef HEADLINE_CONVERSION_STOPFINDER_H
#define HEADLINE_CONVERSION_STOPFINDER_H

#include <bit>
#include <cstddef>

#include "contract.h"
#include "listformat.h"
#include "scanblock.h"

namespace headline {

// The TABs, LFs and CRs of the list in order, up to its first zero byte.
// Cost: a test and a branch per byte, mispredicted at nearly every stop,
// and in realistic lists a stop comes every few bytes. Trick: a block of
// bytes is tested at once into a mask of the bytes below 0E (stops and zero
// bytes among them), and the stops are taken from it lowest bit first, one
// branch per stop. Reads each byte before the text is written over it.
template <typename scan>
class stopfinder {
public:
    // [begin, limit) is readable and ends in a zero byte.
    stopfinder(const byte* begin, const byte* limit) : block_(begin), limit_(limit), mask_(scanblock(begin)) {
        HEADLINE_ASSERT(limit > begin && limit[-1] == 0);
    }

    // The next TAB, LF or CR; at the end of the list, its first zero byte,
    // for good.
    const byte* next() {
        return takestops<true>([](const byte*, byte b) { return ((stopbits >> b) & 1) != 0; });  // b is below 0E
    }

    // The end of the line that the last stop given stands in (not its
    // end): its LF, passed over, or else the list's first zero byte, for
    // good. For a split that needs none of the stops in a line's tail.
    // Cost: through next(), each stop of the tail (the TAB before the date,
    // the CR, the LF) takes the stop test, the caller's two tests of its
    // byte and the loop's. Trick: one test per stop for LF and one for the
    // zero byte; and a CR whose LF follows in the block passes both at once,
    // the LF's bit being then the lowest left.
    const byte* passtolineend() {
        return takestops<false>([this](const byte*& at, byte b) {
            if (b == '\n') return true;
            if (b == '\r' && at[1] == '\n' && mask_ != 0) {  // at + 1 is readable: `at` is not the last zero
                mask_ &= mask_ - 1;
                ++at;
                return true;
            }
            return false;
        });
    }

    // Passes over the stops before p.
    void skipto(const byte* p) {
        if (p - block_ >= scanblockbytes) {
            block_ += (p - block_) / scanblockbytes * scanblockbytes;
            mask_ = scanblock(block_);
        }
        mask_ &= ~stopmask{0} << (p - block_);
    }

    // Takes the scan up again at p, over a list now readable up to `limit`
    // (a zero byte right before it), p included: the stops from p on.
    void resume(const byte* p, const byte* limit) {
        HEADLINE_ASSERT(limit > p && limit[-1] == 0);
        limit_ = limit;
        block_ = p;
        mask_ = scanblock(p);
    }

private:
    // Takes the stops from the mask, lowest first, past the empty blocks,
    // until `found` takes one (is true for its place and byte, and may move
    // the place on): that place; or else the list's first zero byte, which
    // stays in the mask for good. A TAB is taken where `tabfound`, else
    // passed over, before `found` is asked. Always inlined, as is
    // passemptyblocks: next() and passtolineend() each take the stops in a
    // loop of their own, with their own test inlined in it. Cost: TABs are
    // most of a line's stops, and each took the zero byte's test, the stop
    // test and then the split's own test of a TAB. Trick: the TAB is tested
    // first, with one compare, and the split, inlined, goes on from it
    // without testing it again.
    template <bool tabfound, typename test>
    [[gnu::always_inline]] const byte* takestops(test&& found) {
        for (;;) {
            passemptyblocks();
            const byte* at = block_ + lowestbit(mask_);
            const byte b = *at;
            if (b == '\t') {
                mask_ &= mask_ - 1;
                if constexpr (tabfound) return at;
                continue;
            }
            if (endslist(b)) return at;
            mask_ &= mask_ - 1;
            if (found(at, b)) return at;
        }
    }

    // Moves on to the next block with a stop while the mask is empty.
    [[gnu::always_inline]] void passemptyblocks() {
        while (mask_ == 0) {
            block_ += scanblockbytes;
            prefetchahead(block_);
            mask_ = scanblock(block_);
            if (mask_ != 0) break;
            if constexpr (scanblockbytes < 64) {
                block_ += scanblockbytes;
                mask_ = scanblock(block_);
                if (mask_ != 0) break;
            }
            // 64 bytes without a stop: likely a long field.
            block_ = scan::skipquiet(block_ + scanblockbytes, limit_) - scanblockbytes;
        }
    }

    stopmask scanblock(const byte* p) const {
        return limit_ - p < scanblockbytes ? lowbytestail(p, limit_) : scan::lowbytes(p);
    }

    const byte* block_;
    const byte* limit_;
    stopmask mask_;
};

}  // namespace headline

#endif
