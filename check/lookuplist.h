// Why a list could not be read whole: the one lookup behind every reason
// told, by the check (reportlist.h), by the headline command when the
// plug-in fails a list, and by the viewer's status line. The list is looked
// at afresh, since neither a failed read nor the plug-in says why: whether
// it is there, a folder, a regular file, and of what length; then whether
// it opens. The words are checkmessages.h's.
//
// Off Windows the C runtime's stat tells what the path is. On Windows the
// system's own calls do: msvcrt's stat refuses a folder's path that ends in
// a backslash, and Wine's refuses every path whose last byte is 0x5C, the
// trail byte of ソ and 表 in code page 932; nor does it know a device (CON,
// NUL.txt) for what it is. A failed open's reason there is the system's
// text, in the user's language.
#ifndef HEADLINE_CHECK_LOOKUPLIST_H
#define HEADLINE_CHECK_LOOKUPLIST_H

#include <cstdint>
#include <string>

#include "checkmessages.h"
#include "listfileops.h"

namespace headline {

struct listreason {
    unreadable why = unreadable::notreadwhole;
    std::string systemtext;  // for nolookup and noopen
};

// Whether a block of `bytes` can be had now; it is freed at once.
using memoryprobe = bool (*)(std::uint64_t bytes);

// Why the list at `path`, which a read could not read whole, failed. A
// regular file that opens (through `ops`) is too large for memory where
// `canhold` says that its buffer, its length and two zero bytes, cannot be
// had now; else it was read short or changed while it was read. A null
// `canhold` is a reader that had its buffer.
listreason lookuplist(const std::string& path, memoryprobe canhold, const listfileops& ops = stdlistfileops);

// The reason in the check's words.
std::string describereason(const listreason& reason);

// lookuplist in words.
std::string whyunreadable(const std::string& path, memoryprobe canhold, const listfileops& ops = stdlistfileops);

}  // namespace headline

#endif
