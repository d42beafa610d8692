#include "readhook.h"

#include <cstdio>

#include "pluginmain.h"

#ifdef _WIN32
#include "importhook.h"
#else
#include <dlfcn.h>
#include <sys/types.h>
#endif

namespace headline::test {

void (*beforeread)() = nullptr;

#ifdef _WIN32
namespace {

size_t(__cdecl* realfread)(void*, size_t, size_t, FILE*);

size_t __cdecl hookedfread(void* into, size_t size, size_t count, FILE* file) {
    if (beforeread != nullptr) beforeread();
    return realfread(into, size, count, file);
}

}  // namespace

// Once only: hooked again, the slot would send realfread to the hook itself.
bool hookreads() {
    if (realfread != nullptr) return true;
    HMODULE module = moduleof(reinterpret_cast<const void*>(plugin->execute));
    return module != nullptr && hookimport(module, "msvcrt.dll", "fread", realfread, hookedfread);
}
#else
bool hookreads() { return true; }  // this program's read comes first (see below)
#endif

}  // namespace headline::test

#ifndef _WIN32
// The plug-in's calls of read bind to this program's, which the build
// exports (the build hides every other name), ahead of the C library's. A
// read that beforeread itself makes, through the C++ library say, goes
// straight on.
extern "C" __attribute__((visibility("default"))) ssize_t read(int file, void* into, size_t count) {
    using readfunction = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<readfunction>(dlsym(RTLD_NEXT, "read"));
    if (void (*const before)() = headline::test::beforeread) {
        headline::test::beforeread = nullptr;
        before();
        headline::test::beforeread = before;
    }
    return real(file, into, count);
}
#endif
