# The tests of the Windows build, run under the cross-compiling emulator:
# GoogleTest built from its sources, the Windows host's own tests and the
# tests of the program that need no POSIX terminal.
set(GLANCER_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GLANCER_GTEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest is not held to the project's warnings.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
include(GoogleTest)

file(GLOB WINDOWS_UNIT_SOURCES CONFIGURE_DEPENDS pc/windows/*_test.cpp)
add_executable(glancer_windows_tests ${WINDOWS_UNIT_SOURCES} console/keys_test.cpp
                                     viewer/apply_key_test.cpp)
target_link_libraries(glancer_windows_tests PRIVATE glancer_core gtest_main)
gtest_discover_tests(glancer_windows_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
