# A Windows image's import table, read with objdump, and its comparison
# with a reviewed list of imports (lines "DLL function"; # starts a
# comment). Included by checkexports.cmake and checkimports.cmake.

# Sets `table` (objdump -p's output), `imports` ("DLL function" each) and
# `dlls` (their names in lower case, sorted, once each) in the caller;
# fails unless `image` is a Windows image for `machine` (i386: PE32,
# x86-64: PE32+). In the C locale: binutils translate their headings.
function(readimporttable objdump image machine)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${objdump} -p ${image} OUTPUT_VARIABLE table
                  RESULT_VARIABLE status)
  if(status)
    message(FATAL_ERROR "${objdump} failed on ${image}")
  endif()
  if(machine STREQUAL "x86-64")
    set(magic "020b[ \t]+\\(PE32\\+\\)")
  else()
    set(magic "010b[ \t]+\\(PE32\\)")
  endif()
  if(NOT table MATCHES "file format pei-${machine}\n" OR NOT table MATCHES "\nMagic[ \t]+${magic}")
    message(FATAL_ERROR "${image} is not a Windows image for ${machine}")
  endif()

  # A "DLL Name:" row, then one row per function, all indented, up to the
  # next heading.
  set(imports)
  set(dlls)
  string(FIND "${table}" "\nThe Import Tables" start)
  if(start GREATER -1)
    string(SUBSTRING "${table}" ${start} -1 rest)
    string(REPLACE "\n" ";" rows "${rest}")
    list(REMOVE_AT rows 0 1)
    foreach(row IN LISTS rows)
      if(row MATCHES "^[^ \t]")
        break()
      elseif(row MATCHES "^[ \t]*DLL Name: ([^ \t]+)$")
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
  set(table "${table}" PARENT_SCOPE)
  set(imports "${imports}" PARENT_SCOPE)
  set(dlls "${dlls}" PARENT_SCOPE)
endfunction()

# The reviewed list's entries, "DLL function" each, in `reviewed`.
function(readreviewed list)
  file(STRINGS ${list} reviewed REGEX "^[^#]")
  list(TRANSFORM reviewed REPLACE "[ \t]*#.*$" "")
  list(TRANSFORM reviewed STRIP)
  set(reviewed "${reviewed}" PARENT_SCOPE)
endfunction()

# Fails when `imports` (from readimporttable) differs from the reviewed
# list at `list`, naming what differs.
function(checkreviewed list)
  readreviewed(${list})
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
    message(FATAL_ERROR "the imports differ from ${list}:\nnot in the list (check that Windows XP SP3 has them, then add them):\n  ${unreviewed}\nlisted but no longer imported:\n  ${gone}")
  endif()
endfunction()

# Fails unless the image carries version information (resource type 16),
# as Explorer shows it.
function(checkversioninfo image)
  # An entry of the type table: three spaces in, where names and languages
  # are indented further.
  if(NOT table MATCHES "\nThe \\.rsrc Resource Directory section:\n.*\n[0-9a-fA-F]+   Entry: ID: 0x000010,")
    message(FATAL_ERROR "${image} has no version information")
  endif()
endfunction()
