# The machine's own rules, on a stand-in host that keeps a log of its calls:
# the same tests in every build, on every host. The program runs on it too,
# so that a test sees what its runs ask of the host; its sources are built
# into the tests with the build's own optimisation, the tests apart as test
# code.
file(GLOB MACHINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(glancer_machine_test_code OBJECT ${MACHINE_SOURCES})
target_include_directories(glancer_machine_test_code PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(glancer_machine_test_code PRIVATE glancer_machine GTest::gtest)
glancer_test_code(glancer_machine_test_code)
add_executable(glancer_machine_tests ${GLANCER_CORE_SOURCES} $<TARGET_OBJECTS:glancer_machine>
                                     $<TARGET_OBJECTS:glancer_machine_test_code>)
target_link_libraries(glancer_machine_tests PRIVATE glancer_machine GTest::gtest_main)
gtest_discover_tests(glancer_machine_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
