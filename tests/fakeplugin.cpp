// A plug-in that serves another interface version, for the host's check.
#include <cstring>

#include "headline.h"

#ifdef _WIN32
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT HEADLINE_EXPORT
#endif

extern "C" {
FAKE_EXPORT HGLOBAL __cdecl getversion(headlineint* length) {
    static const char version[] = "HEADLINE/2.0";
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof version);
    if (block == nullptr) return nullptr;
    std::memcpy(GlobalLock(block), version, sizeof version);
    GlobalUnlock(block);
    if (length != nullptr) *length = sizeof version - 1;
    return block;
}
FAKE_EXPORT headlineint __cdecl load(HGLOBAL block) {
    if (block != nullptr) GlobalFree(block);
    return 1;
}
FAKE_EXPORT headlineint __cdecl unload(void) { return 1; }
FAKE_EXPORT HGLOBAL __cdecl execute(HGLOBAL path, headlineint*) { return path; }
}
