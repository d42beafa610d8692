# Run by CPack on each zip it made (CPACK_PACKAGE_FILES): every time stored
# in it becomes the time of the source's commit (SOURCE_DATE_EPOCH, when
# set), entries in name order, so that two builds of one commit give the
# same bytes. The DOS times in a zip are local: they are written in UTC.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CPACK_HEADLINE_SOURCE_DIR}
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(status)
    message(FATAL_ERROR "no SOURCE_DATE_EPOCH, and no git commit to take the time from")
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a count of seconds: ${epoch}")
endif()
find_program(stripnondeterminism strip-nondeterminism)
if(NOT stripnondeterminism)
  message(FATAL_ERROR "strip-nondeterminism is missing (scripts/installtools installs it)")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${stripnondeterminism} --type zip --timestamp ${epoch}
                        ${CPACK_PACKAGE_FILES}
                COMMAND_ERROR_IS_FATAL ANY)
