# The release (preset release, cmake --workflow --preset release): a
# superbuild that makes, for 32-bit and 64-bit Windows, a Windows build with
# the tests (its shipped sub-build makes headline.dll, headline.exe and
# headlineview.exe), runs those tests under Wine at code pages 932 and 1252
# (scripts/testwindows) and packs what a host's author ships into
# headline-MAJOR.MINOR-win32.zip and -win64.zip with CPack. With HEADLINE_TESTS off
# it builds only what ships (scripts/checkreproducible).
include(ExternalProject)
option(HEADLINE_TESTS "Build and run the Windows tests too" ON)
set(HEADLINE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the Windows tests")
set(release ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})

# The zips' README.txt is the host's guide, with CR LF line ends for
# Notepad too; the zips it names must be these.
file(READ docs/hosts.md guide)
foreach(name win32 win64)
  if(NOT guide MATCHES "headline-${release}-${name}\\.zip")
    message(FATAL_ERROR "docs/hosts.md does not name headline-${release}-${name}.zip, the zip of this version")
  endif()
endforeach()
configure_file(docs/hosts.md README.txt @ONLY NEWLINE_STYLE CRLF)
if(HEADLINE_TESTS)
  enable_testing()
  set(buildargs -DHEADLINE_GTEST_SOURCE=${HEADLINE_GTEST_SOURCE})
else()
  set(buildargs -DHEADLINE_TESTS=OFF -DHEADLINE_MINGW_THREADS=win32)
endif()

foreach(kind win32:i686 win64:x86_64)
  string(REPLACE ":" ";" kind ${kind})
  list(GET kind 0 name)
  list(GET kind 1 processor)
  set(dir ${CMAKE_BINARY_DIR}/${name})
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-${processor}.cmake
               -DCMAKE_BUILD_TYPE=Release -DHEADLINE_WERROR=${HEADLINE_WERROR} ${buildargs}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON  # it follows its sources itself
    BUILD_BYPRODUCTS ${dir}/bin/headline.dll ${dir}/bin/headline.exe ${dir}/bin/headlineview.exe)

  # The programs' hosting of the plug-in ships as a sample host: four files
  # (pluginhost/) that need only headline.h beside them.
  set(programs ${dir}/bin/headline.dll ${dir}/bin/headline.exe ${dir}/bin/headlineview.exe)
  set(documents ${PROJECT_SOURCE_DIR}/include/headline.h ${PROJECT_SOURCE_DIR}/include/winapi.h
                ${PROJECT_SOURCE_DIR}/pluginhost/pluginhost.h ${PROJECT_SOURCE_DIR}/pluginhost/pluginhost.cpp
                ${PROJECT_SOURCE_DIR}/pluginhost/programfolder.h ${PROJECT_SOURCE_DIR}/pluginhost/programfolder.cpp
                ${CMAKE_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGES.md)
  string(JOIN "|" files ${programs} ${documents})
  add_custom_target(${name}sums ALL
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${dir}/SHA256SUMS "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/sha256sums.cmake
    BYPRODUCTS ${dir}/SHA256SUMS
    COMMENT "Digests of the ${name} release" VERBATIM)
  add_dependencies(${name}sums ${name})
  install(PROGRAMS ${programs} DESTINATION . COMPONENT ${name})
  install(FILES ${documents} ${dir}/SHA256SUMS DESTINATION . COMPONENT ${name})

  if(HEADLINE_TESTS)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/testwindows ${dir})
  endif()
endforeach()

# One zip for each, the files at its top. The ZIP generator stamps every
# entry with its file's access and change times, which no build can fix, so
# a script run on each zip before it is put in place resets all its times
# to the commit's (normalizezip.cmake).
set(CPACK_PACKAGE_NAME headline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL win32 win64)
set(CPACK_ARCHIVE_WIN32_FILE_NAME headline-${release}-win32)
set(CPACK_ARCHIVE_WIN64_FILE_NAME headline-${release}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/normalizezip.cmake)
set(CPACK_HEADLINE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
