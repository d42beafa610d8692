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
set(expected "execute;getversion;load;unload")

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
  readtable(${OBJDUMP} -p)
  if(MACHINE STREQUAL "x86-64")
    set(magic "020b[ \t]+\\(PE32\\+\\)")
  else()
    set(magic "010b[ \t]+\\(PE32\\)")
  endif()
  if(NOT table MATCHES "file format pei-${MACHINE}\n" OR NOT table MATCHES "\nMagic[ \t]+${magic}")
    message(FATAL_ERROR "${PLUGIN} is not a Windows image for ${MACHINE}")
  endif()

  # The import table: a "DLL Name:" row, then one row per function.
  set(imports)
  set(dlls)
  if(table MATCHES "\nThe Import Tables[^\n]*\n(.*)\nThe Export Tables")
    string(REPLACE "\n" ";" rows "${CMAKE_MATCH_1}")
    foreach(row IN LISTS rows)
      if(row MATCHES "^[ \t]*DLL Name: ([^ \t]+)$")
        set(dll "${CMAKE_MATCH_1}")
        string(TOLOWER "${dll}" lower)
        list(APPEND dlls ${lower})
      elseif(row MATCHES "^[ \t]+[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+([^ \t]+)$")
        list(APPEND imports "${dll} ${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  list(SORT dlls)
  list(REMOVE_DUPLICATES dlls)
  if(NOT dlls STREQUAL "kernel32.dll;msvcrt.dll")
    message(FATAL_ERROR "imports from [${dlls}], expected [kernel32.dll;msvcrt.dll]")
  endif()
  file(STRINGS ${IMPORTS} reviewed REGEX "^[^#]")
  list(TRANSFORM reviewed REPLACE "[ \t]*#.*$" "")
  list(TRANSFORM reviewed STRIP)
  set(unreviewed ${imports})
  list(REMOVE_ITEM unreviewed ${reviewed})
  set(gone ${reviewed})
  list(REMOVE_ITEM gone ${imports})
  if(unreviewed OR gone)
    foreach(names unreviewed gone)
      if(NOT ${names})
        set(${names} "(none)")
      endif()
    endforeach()
    list(JOIN unreviewed "\n  " unreviewed)
    list(JOIN gone "\n  " gone)
    message(FATAL_ERROR "the imports differ from ${IMPORTS}:\nnot in the list (check that Windows XP SP3 has them, then add them):\n  ${unreviewed}\nlisted but no longer imported:\n  ${gone}")
  endif()

  # Version information (resource type 16), as Explorer shows it.
  if(NOT table MATCHES "\nThe \\.rsrc Resource Directory section:\n[^\n]*Type Table:[^\n]*\n[^\n]*Entry: ID: 0x000010,")
    message(FATAL_ERROR "${PLUGIN} has no version information")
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
  readtable(${NM} -D --undefined-only)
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
