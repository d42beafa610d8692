#include "headline.h"

#include <cstring>
#include <optional>

#include "convertlist.h"
#include "handlestatus.h"
#include "systemcodepage.h"

namespace {

constexpr char versiontext[] = HEADLINE_INTERFACE_VERSION;

// Fixed once, while the library is loaded; read-only afterwards.
const headline::leadbyteset systemleadbytes = headline::readsystemleadbytes();

// A new fixed block holding `data` and a zero byte; null on failure.
HGLOBAL newtextblock(const char* data, std::size_t length) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, length + 1);
    if (block == nullptr) return nullptr;
    auto* into = static_cast<char*>(GlobalLock(block));
    if (into == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(into, data, length);
    into[length] = 0;
    GlobalUnlock(block);
    return block;
}

// The conversion's buffers are fixed global blocks, whose handle is their
// address, so the text's buffer is the very block the host receives. A
// fixed block reallocated without GMEM_MOVEABLE is cut where it lies.
void* allocateglobal(std::size_t size) noexcept { return GlobalAlloc(GMEM_FIXED, size); }
void* shrinkglobal(void* block, std::size_t size) noexcept { return GlobalReAlloc(block, size, 0); }
void releaseglobal(void* block) noexcept { GlobalFree(block); }
constexpr headline::textallocator globalallocator = {allocateglobal, shrinkglobal, releaseglobal};

// The path in the first `length` bytes of the host's block; nullopt when
// the block cannot be read or the path buffer cannot be allocated.
std::optional<headline::bytes> copypath(HGLOBAL block, std::size_t length) noexcept {
    const auto* from = static_cast<const char*>(GlobalLock(block));
    if (from == nullptr) return std::nullopt;
    auto path = headline::maketext(from, length, globalallocator);
    GlobalUnlock(block);
    return path;
}

}  // namespace

extern "C" {

HGLOBAL __cdecl getversion(headlineint* length) {
    HGLOBAL block = newtextblock(versiontext, sizeof versiontext - 1);
    if (length != nullptr) *length = block != nullptr ? static_cast<headlineint>(sizeof versiontext - 1) : 0;
    return block;
}

headlineint __cdecl load(HGLOBAL block) {
    if (block != nullptr) GlobalFree(block);
    return 1;
}

headlineint __cdecl unload(void) { return 1; }

HGLOBAL __cdecl execute(HGLOBAL path, headlineint* length) {
    if (path == nullptr || length == nullptr || *length < 0) return path;
    const auto pathlength = static_cast<std::size_t>(*length);
    if (pathlength > GlobalSize(path)) return path;

    auto pathtext = copypath(path, pathlength);
    if (!pathtext) return path;
    // A zero byte inside the given count ends the path, as in any C string.
    // The whole conversion runs here, on the caller's thread.
    auto text = headline::convertlist(std::move(*pathtext), systemleadbytes, globalallocator, headline::pluginlistfiles);
    if (!text) return path;

    GlobalFree(path);
    *length = static_cast<headlineint>(text->length);
    return text->data.release();  // a block of the text's length + 1 bytes
}

}  // extern "C"
