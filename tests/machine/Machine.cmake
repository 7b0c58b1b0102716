# The machine's own rules, on a stand-in host that keeps a log of its calls:
# the same tests in every build, on every host. The program runs on it too,
# so that a test sees what its runs ask of the host.
file(GLOB MACHINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(glancer_machine_tests ${MACHINE_SOURCES} ${GLANCER_CORE_SOURCES}
                                     $<TARGET_OBJECTS:glancer_machine>)
target_include_directories(glancer_machine_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(glancer_machine_tests PRIVATE glancer_machine GTest::gtest_main)
# The tests take the test code's options; the program's sources in the
# target keep the build's optimisation.
set_source_files_properties(${MACHINE_SOURCES} PROPERTIES COMPILE_OPTIONS "${GLANCER_TEST_CODE_OPTIONS}")
gtest_discover_tests(glancer_machine_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
