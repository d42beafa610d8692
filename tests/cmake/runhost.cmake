# Runs the headline host once and checks its exit status and output.
#   HOST, ARGS (a ;-list; "|" also separates), EMULATOR (optional)
#   PIPE_INPUT: standard input is a pipe with a line of text in it
#   FIFO: a FIFO made at this path for the run, which no process writes
#   EXPECT_STATUS, EXPECT_OUTPUT_FILE (bytes of standard output),
#   EXPECT_OUTPUT / EXPECT_ERROR (regular expressions)
#   CODEPAGE: the system code page where the build knows it, else taken
#   from HEADLINE_TEST_CODEPAGE; it stands for %CODEPAGE% in
#   EXPECT_OUTPUT_FILE (the test is skipped where neither says)
#   NEEDS_CODEPAGE: the test runs only under this system code page
#   ENV: VAR=VALUE settings (a ;-list; "|" also separates) for the host
#   STDOUT: "full" (/dev/full) or "closed" instead of a file
#   PLACE_FOLDER, PLACE_NAME: the host is copied to that folder (made anew)
#   under that name (its own extension added), with the files of BESIDE
#   (a ;-list; "|" also separates) beside it, and run from there; in both,
#   %SO% stands for the character ソ, whose trail byte in code page 932 is
#   0x5C, and %TE% for テスト in UTF-8, whose last byte is a lead byte
#   FOLDER: a folder made at this path for the run (a name in UTF-8, which
#   Wine gives the Windows side in its code page), removed after it
#   SPARSE: NAME:BYTES, a file of that length with none of its bytes
#   written (it takes no room on the disk), made for the run, removed after
#   LIMIT_MEMORY: the host's address space in KiB (ulimit -v)
#   DECODE: standard output and error are text in this encoding (iconv's
#   name), read as UTF-8 for the checks; a byte that is not fails the test
# The host speaks English, which the checks read, unless ENV says other:
# LC_MESSAGES=C, with LC_ALL taken out and the code page left as it was
# (Wine takes the code page from LC_CTYPE, the UI language from
# LC_MESSAGES).
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" envsettings "${ENV}")
string(REPLACE "|" ";" beside "${BESIDE}")
if(EXPECT_OUTPUT_FILE MATCHES "%CODEPAGE%" OR NEEDS_CODEPAGE)
  if(NOT CODEPAGE)
    set(CODEPAGE "$ENV{HEADLINE_TEST_CODEPAGE}")
  endif()
  if(NOT CODEPAGE)
    message(FATAL_ERROR "skipped: HEADLINE_TEST_CODEPAGE is not set")
  endif()
  if(DEFINED EXPECT_OUTPUT_FILE)
    string(REPLACE "%CODEPAGE%" "${CODEPAGE}" EXPECT_OUTPUT_FILE "${EXPECT_OUTPUT_FILE}")
  endif()
endif()
if(NEEDS_CODEPAGE AND NOT CODEPAGE STREQUAL NEEDS_CODEPAGE)
  message(STATUS "skipped: for code page ${NEEDS_CODEPAGE} only, not ${CODEPAGE}")
  return()
endif()

if(DEFINED FOLDER)
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
endif()
if(DEFINED SPARSE)
  string(REPLACE ":" ";" sparse "${SPARSE}")
  list(GET sparse 0 sparsename)
  list(GET sparse 1 sparsebytes)
  file(REMOVE "${sparsename}")
  execute_process(COMMAND truncate -s ${sparsebytes} ${sparsename} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the sparse file ${sparsename}")
  endif()
endif()

# The command as run: the host where it is put, under its environment, its
# standard output where the test sends it. Names with the 0x5C byte are
# made by the shell: CMake takes every backslash in a path for a separator.
get_filename_component(hostextension "${HOST}" EXT)
set(command ${EMULATOR} ${HOST} ${args})
if(DEFINED PLACE_FOLDER)
  if(hostextension STREQUAL ".exe")
    set(so "\\\\0343\\\\0202\\\\0275")  # Wine gives the Windows side 83 5C for it under code page 932
  else()
    set(so "\\\\0203\\\\0134")  # the stand-in's code page is 932: the bytes themselves
  endif()
  set(places "${PLACE_FOLDER}" "${PLACE_NAME}${hostextension}")
  list(TRANSFORM places REPLACE "%SO%" "${so}")
  list(TRANSFORM places REPLACE "%TE%" "\\\\0343\\\\0203\\\\0206\\\\0343\\\\0202\\\\0271\\\\0343\\\\0203\\\\0210")
  # The emulator's words go as one, split by the shell (env where none).
  set(emulator env)
  if(EMULATOR)
    list(JOIN EMULATOR " " emulator)
  endif()
  # No ; in it: CMake would take it for a list's separator.
  set(place [[
    set -e
    folder=$(printf %b "$1")
    program=$folder/$(printf %b "$2")
    host=$3 emulator=$4 count=$5
    shift 5
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$host" "$program"
    while [ "$count" -gt 0 ]
    do
      cp "$1" "$folder/"
      shift
      count=$((count - 1))
    done
    exec $emulator "$program" "$@"]])
  list(LENGTH beside besidecount)
  set(command sh -c "${place}" sh ${places} ${HOST} ${emulator} ${besidecount} ${beside} ${args})
endif()
if(STDOUT STREQUAL "closed")
  set(command sh -c "exec \"\$@\" >&-" sh ${command})
endif()
if(DEFINED LIMIT_MEMORY)
  set(command sh -c "ulimit -v ${LIMIT_MEMORY} && exec \"\$@\"" sh ${command})
endif()
set(ctype "$ENV{LC_ALL}")
if(ctype STREQUAL "")
  set(ctype "$ENV{LC_CTYPE}")
endif()
if(ctype STREQUAL "")
  set(ctype "$ENV{LANG}")
endif()
if(ctype STREQUAL "")
  set(ctype C)
endif()
set(command ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LANGUAGE LC_CTYPE=${ctype} LC_MESSAGES=C ${envsettings}
            ${command})
set(outfile "${CMAKE_CURRENT_BINARY_DIR}/runhost-${TEST_NAME}.out")
set(errfile "${CMAKE_CURRENT_BINARY_DIR}/runhost-${TEST_NAME}.err")
if(FIFO)
  file(REMOVE ${FIFO})
  execute_process(COMMAND mkfifo ${FIFO} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the FIFO ${FIFO}")
  endif()
endif()
if(STDOUT STREQUAL "full")
  set(outfile /dev/full)
endif()
if(PIPE_INPUT)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "a	b	c" COMMAND ${command}
                  RESULT_VARIABLE status OUTPUT_FILE ${outfile} ERROR_FILE ${errfile})
else()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_FILE ${outfile} ERROR_FILE ${errfile})
endif()
if(DECODE)
  foreach(stream ${outfile} ${errfile})
    if(stream STREQUAL "/dev/full")
      continue()
    endif()
    execute_process(COMMAND iconv -f ${DECODE} -t UTF-8 ${stream} OUTPUT_FILE ${stream}.utf8 RESULT_VARIABLE decoded)
    if(NOT decoded EQUAL 0)
      message(FATAL_ERROR "${stream} is not ${DECODE} text")
    endif()
    file(RENAME ${stream}.utf8 ${stream})
  endforeach()
endif()
file(READ ${errfile} error)
file(REMOVE ${errfile})
set(output "")
if(NOT STDOUT STREQUAL "full")
  file(READ ${outfile} output)
endif()
if(FIFO)
  file(REMOVE ${FIFO})
endif()
if(DEFINED FOLDER)
  file(REMOVE_RECURSE "${FOLDER}")
endif()
if(DEFINED SPARSE)
  file(REMOVE "${sparsename}")
endif()
if(NOT status STREQUAL EXPECT_STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_STATUS}\nstderr: ${error}")
endif()
if(DEFINED EXPECT_OUTPUT_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${outfile} ${EXPECT_OUTPUT_FILE} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "standard output differs from ${EXPECT_OUTPUT_FILE} (kept in ${outfile})")
  endif()
endif()
if(DEFINED EXPECT_OUTPUT AND NOT output MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "standard output does not match ${EXPECT_OUTPUT}:\n${output}")
endif()
if(DEFINED EXPECT_ERROR AND NOT error MATCHES "${EXPECT_ERROR}")
  message(FATAL_ERROR "standard error does not match ${EXPECT_ERROR}:\n${error}")
endif()
if(NOT STDOUT STREQUAL "full")
  file(REMOVE ${outfile})
endif()
