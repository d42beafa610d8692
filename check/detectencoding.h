// What a list's first bytes and its characters say of its encoding, where
// it is not the code page's: a byte-order mark, and text that is all
// UTF-8. Each alone on the bytes readlist gives (the list and two zero
// bytes after it), so that they can be tried on their own.
#ifndef HEADLINE_CHECK_DETECTENCODING_H
#define HEADLINE_CHECK_DETECTENCODING_H

#include <cstddef>

#include "listformat.h"

namespace headline {

// Where a list as long as `length` starts with a byte-order mark, the
// mark's length: 3 for UTF-8 (EF BB BF), 2 for UTF-16 either way round
// (FF FE, FE FF); else 0.
std::size_t findbyteordermark(const byte* p, std::size_t length);

// The first multi-byte character from p, where the bytes up to the first
// zero byte are all valid UTF-8 (no overlong forms, no surrogates, nothing
// past U+10FFFF); null where they are not, or are ASCII alone. [p, limit)
// is readable and holds a zero byte, after which no sequence is read.
const byte* findutf8(const byte* p, const byte* limit);

}  // namespace headline

#endif
