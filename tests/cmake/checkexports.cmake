# The plug-in exports exactly getversion, load, unload and execute by those
# plain names.
#   PLUGIN: the library
#   NM: the nm program, for an ELF shared object, which must then also
#     import no operator new and throw nothing: running out of memory is a
#     null inside the plug-in, never an exception; or
#   OBJDUMP: the objdump program, for a Windows DLL; then the DLL must also
#     be an image for MACHINE (i386: PE32, x86-64: PE32+), import from
#     KERNEL32.dll and msvcrt.dll only, which every Windows system has,
#     exactly the functions that the reviewed list IMPORTS names (lines
#     "DLL function"; # starts a comment), and carry version information
#   NEVER: functions that neither kind may import, one a line, nor a
#     reviewed list name (threads, events, waits)
set(expected "execute;getversion;load;unload")

file(STRINGS ${NEVER} never REGEX "^[^#]")
list(TRANSFORM never STRIP)
# Fails when any of the functions named in `imported` (bare names) is one
# that the plug-in must never import.
function(checknever what)
  set(found ${ARGN})
  list(FILTER found INCLUDE REGEX "^(${neverpattern})$")
  if(found)
    list(JOIN found ", " found)
    message(FATAL_ERROR "${what} ${found}, of ${NEVER}: the plug-in starts no thread and waits for nothing")
  endif()
endfunction()
list(JOIN never "|" neverpattern)

# In the C locale: the tables are parsed, and binutils translate their headings.
function(readtable program)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${program} ${ARGN} ${PLUGIN} OUTPUT_VARIABLE table
                  RESULT_VARIABLE status)
  if(status)
    message(FATAL_ERROR "${program} failed on ${PLUGIN}")
  endif()
  set(table "${table}" PARENT_SCOPE)
endfunction()

set(names)
if(DEFINED OBJDUMP)
  include(${CMAKE_CURRENT_LIST_DIR}/importtable.cmake)
  readimporttable(${OBJDUMP} ${PLUGIN} ${MACHINE})
  if(NOT dlls STREQUAL "kernel32.dll;msvcrt.dll")
    message(FATAL_ERROR "imports from [${dlls}], expected [kernel32.dll;msvcrt.dll]")
  endif()
  set(importednames ${imports})
  list(TRANSFORM importednames REPLACE "^[^ ]+ " "")
  checknever("${PLUGIN} imports" ${importednames})
  readreviewed(${IMPORTS})
  set(reviewednames ${reviewed})
  list(TRANSFORM reviewednames REPLACE "^[^ ]+ " "")
  checknever("${IMPORTS} lists" ${reviewednames})
  checkreviewed(${IMPORTS})
  checkversioninfo(${PLUGIN})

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
  readtable(${NM} -D --undefined-only)
  string(REGEX MATCHALL "U [^\n@]+" undefined "${table}")
  list(TRANSFORM undefined REPLACE "^U " "")
  checknever("${PLUGIN} imports" ${undefined})
  if(table MATCHES "U (_Zn[wa][jm][^\n]*|__cxa_throw|__cxa_allocate_exception)\n")
    message(FATAL_ERROR "${PLUGIN} imports ${CMAKE_MATCH_1}")
  endif()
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
