// A plug-in that breaks the interface, for the hosts' checks of it. With
// HEADLINE_FAKE unset it serves another interface version; set, it serves
// the right one but lies about a length, or fails every list:
//   version=N  getversion's length is N
//   text=N     execute converts any list to a short text, whose length
//              it gives as N
//   fail       execute fails every list, as the interface allows
// where N is a number or "size", the returned block's own size.
#include <cstdlib>
#include <cstring>

#include "headline.h"

#ifdef _WIN32
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT HEADLINE_EXPORT
#endif

namespace {

HGLOBAL newtext(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (block == nullptr) return nullptr;
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    return block;
}

// The length to give for `block`: the lie told of `what`, else `truth`.
headlineint lengthfor(const char* what, HGLOBAL block, headlineint truth) {
    const char* lie = std::getenv("HEADLINE_FAKE");
    const std::size_t n = std::strlen(what);
    if (lie == nullptr || std::strncmp(lie, what, n) != 0 || lie[n] != '=') return truth;
    if (std::strcmp(lie + n + 1, "size") == 0) return static_cast<headlineint>(GlobalSize(block));
    return static_cast<headlineint>(std::strtol(lie + n + 1, nullptr, 10));
}

}  // namespace

extern "C" {
FAKE_EXPORT HGLOBAL __cdecl getversion(headlineint* length) {
    const char* version = std::getenv("HEADLINE_FAKE") != nullptr ? HEADLINE_INTERFACE_VERSION : "HEADLINE/2.0";
    HGLOBAL block = newtext(version);
    if (length != nullptr) *length = lengthfor("version", block, static_cast<headlineint>(std::strlen(version)));
    return block;
}
FAKE_EXPORT headlineint __cdecl load(HGLOBAL block) {
    if (block != nullptr) GlobalFree(block);
    return 1;
}
FAKE_EXPORT headlineint __cdecl unload(void) { return 1; }
FAKE_EXPORT HGLOBAL __cdecl execute(HGLOBAL path, headlineint* length) {
    const char* fake = std::getenv("HEADLINE_FAKE");
    if (fake == nullptr || std::strcmp(fake, "fail") == 0 || length == nullptr) return path;
    HGLOBAL text = newtext("fake\r\n");
    if (text == nullptr) return path;
    GlobalFree(path);
    *length = lengthfor("text", text, 6);
    return text;
}
}
