# Windows with Debian's MinGW-w64, for the processor that the including
# toolchain file names. HEADLINE_MINGW_THREADS picks the compilers' thread
# model: posix (the default) for the tests, since GoogleTest needs
# std::mutex; win32 for what ships, which then carries no thread library.
# Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)

if(NOT HEADLINE_MINGW_THREADS)
  set(HEADLINE_MINGW_THREADS posix)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HEADLINE_MINGW_THREADS)
set(headlinetriplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${headlinetriplet}-gcc-${HEADLINE_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${headlinetriplet}-g++-${HEADLINE_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${headlinetriplet}-windres)

# Every program and DLL links the GCC, C++ and thread runtimes in
# statically: a clean Windows has none of their DLLs, and the plug-in must
# import none of them.
set(headlinestatic "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${headlinestatic})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${headlinestatic})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${headlinestatic})

set(CMAKE_FIND_ROOT_PATH /usr/${headlinetriplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every test program runs through scripts/runwine, in a Wine prefix of this
# build's own (scripts/testwindows makes it).
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  get_filename_component(headlinesource ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${headlinesource}/scripts/runwine ${CMAKE_BINARY_DIR}/wineprefix)
endif()
