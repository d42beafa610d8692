# A Windows build with the tests. What ships, headline.dll, headline.exe and
# headlineview.exe, is built by the win32 thread model compilers, so that it
# carries no thread library; GoogleTest needs the posix ones. So a sub-build
# of this source with the win32 compilers makes those three into this
# build's bin/, and the tests load them there: they run on the very files
# that ship.
include(ExternalProject)
set(shippedbin ${CMAKE_BINARY_DIR}/bin)
ExternalProject_Add(shipped
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/shipped
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DHEADLINE_MINGW_THREADS=win32 -DHEADLINE_TESTS=OFF
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DHEADLINE_WERROR=${HEADLINE_WERROR}
             -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${shippedbin} -DCMAKE_LIBRARY_OUTPUT_DIRECTORY=${shippedbin}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON  # it follows its sources itself
  BUILD_BYPRODUCTS ${shippedbin}/headline.dll ${shippedbin}/headline.exe ${shippedbin}/headlineview.exe
                   ${CMAKE_BINARY_DIR}/shipped/plugin/headline.map)
# The linker's map of headline.dll (plugin/CMakeLists.txt).
set(shippedpluginmap ${CMAKE_BINARY_DIR}/shipped/plugin/headline.map)

# The targets that the tests name, as the sub-build made them.
add_library(headlineplugin MODULE IMPORTED GLOBAL)
set_target_properties(headlineplugin PROPERTIES IMPORTED_LOCATION ${shippedbin}/headline.dll)
add_dependencies(headlineplugin shipped)
add_executable(headline IMPORTED GLOBAL)
set_target_properties(headline PROPERTIES IMPORTED_LOCATION ${shippedbin}/headline.exe)
add_dependencies(headline shipped)
add_executable(headlineview IMPORTED GLOBAL)
set_target_properties(headlineview PROPERTIES IMPORTED_LOCATION ${shippedbin}/headlineview.exe)
add_dependencies(headlineview shipped)
