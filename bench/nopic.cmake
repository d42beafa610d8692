# For bench/profile32: code that is not position-independent, as the
# Windows builds' is not, so that 32-bit x86 keeps the register that a
# pointer to the global offset table would take. Loaded as the compiler's
# rules override, after the rules that would add -fPIC and -fPIE.
set(CMAKE_CXX_COMPILE_OPTIONS_PIC "")
set(CMAKE_CXX_COMPILE_OPTIONS_PIE "")
