// The plug-in's reads of a list, seen by a test program: each of its calls
// of fread (on Windows) or read (elsewhere) runs `beforeread` first. On
// Windows the DLL's import of fread is redirected; elsewhere this program's
// own read, which the build exports, comes before the C library's
// (tests/CMakeLists.txt links readhook.cpp).
#ifndef HEADLINE_TESTS_READHOOK_H
#define HEADLINE_TESTS_READHOOK_H

namespace headline::test {

// Called before each of the plug-in's reads, while set.
extern void (*beforeread)();

// Sends the plug-in's reads through beforeread; false when it cannot.
bool hookreads();

}  // namespace headline::test

#endif
