# A shipped Windows program imports exactly the functions of its reviewed
# list, each checked to be in Windows XP SP3, is a GUI or console program as
# meant, and carries version information.
#   PROGRAM: the image; OBJDUMP: the objdump program; MACHINE: i386 or
#   x86-64; IMPORTS: the reviewed list ("DLL function" lines, # a comment);
#   SUBSYSTEM: "Windows GUI" or "Windows CUI"
include(${CMAKE_CURRENT_LIST_DIR}/importtable.cmake)
readimporttable(${OBJDUMP} ${PROGRAM} ${MACHINE})
if(NOT table MATCHES "\nSubsystem[ \t]+[0-9a-fA-F]+[ \t]+\\(${SUBSYSTEM}\\)\n")
  message(FATAL_ERROR "${PROGRAM} is not a ${SUBSYSTEM} program")
endif()
checkreviewed(${IMPORTS})
checkversioninfo(${PROGRAM})
