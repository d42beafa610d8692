// Parts of the static C++ runtime that this DLL defines itself, so that the
// linker leaves out the runtime's own: its terminate handler, which prints
// to the host's standard error and carries a name demangler, and its throw
// helpers for every standard exception, which bring the string, locale and
// random device code that their messages need. About 170 KB of a 230 KB
// DLL whose only exception is std::bad_alloc, always caught inside it. The
// helpers defined here are the ones the plug-in uses; one more in use makes
// the linker report two definitions.
#include <cstdlib>
#include <new>

namespace __gnu_cxx {
// Reached only if an exception escaped, which no export lets happen.
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
[[noreturn]] void __throw_bad_alloc() { throw bad_alloc(); }
// A string longer than a string can be: memory that it cannot have.
[[noreturn]] void __throw_length_error(const char*) { throw bad_alloc(); }
}  // namespace std
