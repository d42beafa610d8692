// A plug-in that breaks the interface, for the hosts' checks of it. With
// HEADLINE_FAKE unset it serves another interface version; set, it serves
// the right one, converts any list to a short text, and breaks the
// interface as it says:
//   version=N  getversion's length is N
//   text=N     execute gives the text's length as N
//   where N is a number or "size", the returned block's own size;
//   versiontext=zero    the version "HEADLINE\0/1.0", 13 bytes
//   versiontext=escape  a version with an ESC sequence in it
//   versiontext=huge    a version of 1 MiB
//   versiontext=empty   a 0-byte block, length 0
//   textend=nozero      the text's block has no zero byte after the text
//   back=N              execute hands the path block back, *length set to N
//   freedfirst          execute frees the path block before it allocates its
//                       text, in a block of the same size
//   fail                execute fails every list, as the interface allows
#include <cstdlib>
#include <cstring>

#include "headline.h"

#ifdef _WIN32
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT HEADLINE_EXPORT
#endif

namespace {

// A block of `size` bytes, at least `length` + 1, holding the text and a
// zero byte.
HGLOBAL newtext(const char* text, std::size_t length, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (block == nullptr) return nullptr;
    if (size > 0) {
        auto* into = static_cast<char*>(GlobalLock(block));
        std::memcpy(into, text, length);
        std::memset(into + length, 0, size - length);
        GlobalUnlock(block);
    }
    return block;
}
HGLOBAL newtext(const char* text) { return newtext(text, std::strlen(text), std::strlen(text) + 1); }

// Whether HEADLINE_FAKE is exactly `what`.
bool fakeis(const char* what) {
    const char* fake = std::getenv("HEADLINE_FAKE");
    return fake != nullptr && std::strcmp(fake, what) == 0;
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
    HGLOBAL block = nullptr;
    headlineint truth = 0;
    if (fakeis("versiontext=zero")) {
        static constexpr char zero[] = "HEADLINE\0/1.0";
        block = newtext(zero, sizeof zero - 1, sizeof zero);
        truth = sizeof zero - 1;
    } else if (fakeis("versiontext=escape")) {
        static constexpr char escape[] = "HEADLINE/1.0\x1b[2J\x1b[31mred";
        block = newtext(escape);
        truth = sizeof escape - 1;
    } else if (fakeis("versiontext=huge")) {
        static char huge[1 << 20];
        std::memset(huge, 'A', sizeof huge);
        block = newtext(huge, sizeof huge, sizeof huge + 1);
        truth = sizeof huge;
    } else if (fakeis("versiontext=empty")) {
        block = GlobalAlloc(GMEM_FIXED, 0);
    } else {
        const char* version = std::getenv("HEADLINE_FAKE") != nullptr ? HEADLINE_INTERFACE_VERSION : "HEADLINE/2.0";
        block = newtext(version);
        truth = static_cast<headlineint>(std::strlen(version));
    }
    if (length != nullptr) *length = lengthfor("version", block, truth);
    return block;
}
FAKE_EXPORT headlineint __cdecl load(HGLOBAL block) {
    if (block != nullptr) GlobalFree(block);
    return 1;
}
FAKE_EXPORT headlineint __cdecl unload(void) { return 1; }
FAKE_EXPORT HGLOBAL __cdecl execute(HGLOBAL path, headlineint* length) {
    if (std::getenv("HEADLINE_FAKE") == nullptr || fakeis("fail") || length == nullptr) return path;
    if (std::strncmp(std::getenv("HEADLINE_FAKE"), "back=", 5) == 0) {
        *length = lengthfor("back", path, *length);
        return path;
    }
    static constexpr char fake[] = "fake\r\n";
    if (fakeis("freedfirst")) {
        // The heap may well give the freed block's handle to the text.
        const SIZE_T size = GlobalSize(path);
        GlobalFree(path);
        HGLOBAL text = newtext(fake, sizeof fake - 1, size > sizeof fake ? size : sizeof fake);
        *length = sizeof fake - 1;
        return text;
    }
    HGLOBAL text = newtext(fake);
    if (text == nullptr) return path;
    if (fakeis("textend=nozero")) {
        static_cast<char*>(GlobalLock(text))[sizeof fake - 1] = 'X';
        GlobalUnlock(text);
    }
    GlobalFree(path);
    *length = lengthfor("text", text, sizeof fake - 1);
    return text;
}
}
