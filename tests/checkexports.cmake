# The plug-in exports exactly getversion, load, unload and execute by those
# plain names.
#   PLUGIN: the library
#   NM: the nm program, for an ELF shared object, or
#   OBJDUMP: the objdump program, for a Windows DLL; then the DLL must also be
#     PE32 for i386 and import from KERNEL32.dll and msvcrt.dll only, which
#     every Windows system has
set(expected "execute;getversion;load;unload")

function(readtable program)
  # Untranslated: under ja_JP.UTF-8 (the code page 932 pass) objdump speaks Japanese.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${program} ${ARGN} ${PLUGIN}
                  OUTPUT_VARIABLE table RESULT_VARIABLE status)
  if(status)
    message(FATAL_ERROR "${program} failed on ${PLUGIN}")
  endif()
  set(table "${table}" PARENT_SCOPE)
endfunction()

set(names)
if(DEFINED OBJDUMP)
  readtable(${OBJDUMP} -p)
  if(NOT table MATCHES "file format pei-i386\n" OR NOT table MATCHES "\nMagic[ \t]+010b[ \t]+\\(PE32\\)")
    message(FATAL_ERROR "${PLUGIN} is not a PE32 image for i386")
  endif()

  string(REGEX MATCHALL "DLL Name: [^\n]+" rows "${table}")
  set(imports)
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^DLL Name: " "" dll "${row}")
    string(TOLOWER "${dll}" dll)
    list(APPEND imports ${dll})
  endforeach()
  list(SORT imports)
  list(REMOVE_DUPLICATES imports)
  if(NOT imports STREQUAL "kernel32.dll;msvcrt.dll")
    message(FATAL_ERROR "imports from [${imports}], expected [kernel32.dll;msvcrt.dll]")
  endif()

  # Every entry of the address table has a name: no exports by ordinal only.
  if(NOT table MATCHES "\n[ \t]*Export Address Table[ \t]+([0-9a-fA-F]+)\n")
    message(FATAL_ERROR "${PLUGIN} has no export table")
  endif()
  math(EXPR addresses "0x${CMAKE_MATCH_1}")
  if(NOT table MATCHES "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[^\n]+\n)*)")
    message(FATAL_ERROR "${PLUGIN} has no export name table")
  endif()
  string(REGEX MATCHALL "[^ \t\n]+\n" rows "${CMAKE_MATCH_1}")
  foreach(row IN LISTS rows)
    string(STRIP "${row}" name)
    list(APPEND names ${name})
  endforeach()
  list(LENGTH names named)
  if(NOT addresses STREQUAL named)
    message(FATAL_ERROR "${addresses} exports, ${named} of them by name")
  endif()
else()
  readtable(${NM} -D --defined-only)
  string(REGEX MATCHALL "[0-9a-fA-F]+ [TtWDBR] [^\n]+" rows "${table}")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^[0-9a-fA-F]+ . " "" name "${row}")
    list(APPEND names ${name})
  endforeach()
endif()

list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports are [${names}], expected [${expected}]")
endif()
