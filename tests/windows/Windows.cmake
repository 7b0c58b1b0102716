# The tests of the Windows build, run under the cross-compiling emulator:
# GoogleTest built from its sources, the Windows host's own tests and the
# tests of the program that need no POSIX terminal.
include(${PROJECT_SOURCE_DIR}/cmake/GoogleTestSource.cmake)
include(GoogleTest)

file(GLOB WINDOWS_UNIT_SOURCES CONFIGURE_DEPENDS pc/windows/*_test.cpp)
# The strict terminal judges what the host sends a console that carries out
# virtual-terminal sequences.
add_executable(glancer_windows_tests ${WINDOWS_UNIT_SOURCES} console/keys_test.cpp pc/shown_rows_test.cpp
                                     viewer/apply_key_test.cpp support/strict_terminal.cpp)
target_include_directories(glancer_windows_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glancer_windows_tests PRIVATE glancer_core gtest_main)
glancer_test_code(glancer_windows_tests)
# The tests of the console's input write key records into a console, and
# those of the console make screen buffers in it: wine gives a program one
# that takes them only when it runs on a terminal, so they run apart, on
# the terminal that script(1) provides.
gtest_discover_tests(glancer_windows_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     TEST_FILTER "-WindowsInput.*:WindowsConsole.*")
find_program(GLANCER_SCRIPT script REQUIRED)
add_test(NAME windows_console_input
         COMMAND ${GLANCER_SCRIPT} -qec
                 "${GLANCER_WINE} $<TARGET_FILE:glancer_windows_tests> --gtest_filter=WindowsInput.*:WindowsConsole.*"
                 /dev/null)
set_tests_properties(windows_console_input PROPERTIES ENVIRONMENT GLANCER_CONSOLE_REQUIRED=1
                                                      TIMEOUT 120)

include(${CMAKE_CURRENT_LIST_DIR}/../machine/Machine.cmake)

# End to end: the viewer under wine in a tmux window, its console read by
# a probe that attaches to it, the POSIX build's screen as the reference.
add_executable(console_probe windows/console_probe.cpp)
target_link_libraries(console_probe PRIVATE glancer_pc)

# The machine failing with the console taken (beside the probe, where the
# end-to-end cases find it).
add_executable(glancer_failing e2e/failing_main.cpp)
target_link_libraries(glancer_failing PRIVATE glancer_core)
add_dependencies(console_probe glancer_failing)

set(GLANCER_POSIX_BINARY "" CACHE FILEPATH
    "The POSIX build's glancer, the reference of the end-to-end cases")
if(GLANCER_POSIX_BINARY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(GLANCER_TMUX tmux REQUIRED)
  # Two routes: wine's console on a terminal in tmux, and a real console
  # window (wineconsole) on an X display, Xvfb's when none is given, with a
  # buffer taller than its window.
  set(GLANCER_E2E_TMUX first_screen key_walk ctrl_c given_back messages wide_name resize
                       code_page short_console files alt_keypad control_event failure)
  set(GLANCER_E2E_CONSOLE first_screen key_walk given_back control_event scrolled short_console
                          files alt_keypad resize shorter failure double_click)
  find_program(GLANCER_XVFB Xvfb)
  if(NOT GLANCER_XVFB)
    message(WARNING "Xvfb not found: no end-to-end cases in a console window")
    set(GLANCER_E2E_CONSOLE "")
  endif()
  # Each case twice: as it is, and with WT_SESSION set as Windows Terminal
  # sets it, which must change nothing on a console that does not carry out
  # virtual-terminal sequences (wine's takes the mode and writes them as
  # text).
  foreach(route tmux console)
    string(TOUPPER ${route} route_list)
    foreach(case ${GLANCER_E2E_${route_list}})
      foreach(session "" "wt.")
        set(name windows_e2e.${session}${case})
        if(route STREQUAL "console")
          set(name windows_console.${session}${case})
        endif()
        add_test(NAME ${name}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/e2e.py ${case}
                         ${route} ${GLANCER_WINE} $<TARGET_FILE:glancer>
                         $<TARGET_FILE:console_probe> ${GLANCER_POSIX_BINARY}
                         ${PROJECT_SOURCE_DIR}/examples/sample.txt)
        # Not through the emulator: the script runs wine itself.
        set_tests_properties(${name} PROPERTIES TIMEOUT 180)
        if(session)
          set_tests_properties(${name} PROPERTIES
                               ENVIRONMENT "WT_SESSION=0f4c2b9e-5d1a-4e77-9c3b-7a2e8d6f1c05")
        endif()
      endforeach()
    endforeach()
  endforeach()
else()
  message(WARNING "GLANCER_POSIX_BINARY not set: no end-to-end cases")
endif()
