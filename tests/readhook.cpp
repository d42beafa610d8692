#include "readhook.h"

#include <cstdio>

#include "pluginmain.h"

#ifdef _WIN32
#include "importhook.h"
#else
#include <dlfcn.h>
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

bool hookreads() {
    HMODULE module = moduleof(reinterpret_cast<const void*>(plugin->execute));
    return module != nullptr && hookimport(module, "msvcrt.dll", "fread", realfread, hookedfread);
}
#else
bool hookreads() { return true; }  // this program's fread comes first (see below)
#endif

}  // namespace headline::test

#ifndef _WIN32
// The plug-in's calls of fread bind to this program's, which the build
// exports (the build hides every other name), ahead of the C library's.
extern "C" __attribute__((visibility("default"))) size_t fread(void* into, size_t size, size_t count, FILE* file) {
    using freadfunction = size_t (*)(void*, size_t, size_t, FILE*);
    static const auto real = reinterpret_cast<freadfunction>(dlsym(RTLD_NEXT, "fread"));
    if (headline::test::beforeread != nullptr) headline::test::beforeread();
    return real(into, size, count, file);
}
#endif
