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
# The tests of the console's input write key records into a console: wine
# gives a program one that takes them only when it runs on a terminal, so
# they run apart, on the terminal that script(1) provides.
gtest_discover_tests(glancer_windows_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     TEST_FILTER "-WindowsInput.*")
find_program(GLANCER_SCRIPT script REQUIRED)
add_test(NAME windows_console_input
         COMMAND ${GLANCER_SCRIPT} -qec
                 "${GLANCER_WINE} $<TARGET_FILE:glancer_windows_tests> --gtest_filter=WindowsInput.*"
                 /dev/null)
set_tests_properties(windows_console_input PROPERTIES ENVIRONMENT GLANCER_CONSOLE_REQUIRED=1
                                                      TIMEOUT 120)

# End to end: the viewer under wine in a tmux window, its console read by
# a probe that attaches to it, the POSIX build's screen as the reference.
add_executable(console_probe windows/console_probe.cpp)
target_link_libraries(console_probe PRIVATE glancer_pc)

set(GLANCER_POSIX_BINARY "" CACHE FILEPATH
    "The POSIX build's glancer, the reference of the end-to-end cases")
if(GLANCER_POSIX_BINARY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(GLANCER_TMUX tmux REQUIRED)
  foreach(case first_screen key_walk ctrl_c given_back messages wide_name resize code_page)
    add_test(NAME windows_e2e.${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/e2e.py ${case}
                     ${GLANCER_WINE} $<TARGET_FILE:glancer> $<TARGET_FILE:console_probe>
                     ${GLANCER_POSIX_BINARY} ${PROJECT_SOURCE_DIR}/examples/sample.txt)
    # Not through the emulator: the script runs wine itself.
    set_tests_properties(windows_e2e.${case} PROPERTIES TIMEOUT 180)
  endforeach()
else()
  message(WARNING "GLANCER_POSIX_BINARY not set: no end-to-end cases")
endif()
