# GoogleTest built from its sources with this build's compiler and C++
# library, for builds the installed GoogleTest cannot serve: Windows, another
# architecture, another C++ library (libc++).
set(GLANCER_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GLANCER_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest is not held to the project's warnings, and is test code.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "-w;${GLANCER_TEST_CODE_OPTIONS}")
