# The Windows package: a ZIP of glancer.exe with the README, the manual as
# plain text, the copyright notes and the samples, all in one folder.

install(TARGETS glancer RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.txt ${PROJECT_SOURCE_DIR}/examples/sample-866.txt
        DESTINATION examples)

# The manual page names the samples where the ZIP puts them, beside the program.
set(GLANCER_EXAMPLES_PATH examples)
set(GLANCER_SAMPLE_PATH ${GLANCER_EXAMPLES_PATH}/sample.txt)
set(GLANCER_MANUAL ${PROJECT_BINARY_DIR}/manual/glancer.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/glancer.1.in ${GLANCER_MANUAL} @ONLY)

find_program(GLANCER_GROFF groff)
set(GLANCER_MANUAL_TEXT ${PROJECT_BINARY_DIR}/manual/glancer.txt)
if(GLANCER_GROFF)
  # Plain ASCII, no overstriking: a text file any Windows editor shows.
  add_custom_command(
    OUTPUT ${GLANCER_MANUAL_TEXT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/manual
    COMMAND ${CMAKE_COMMAND} -E env GROFF_NO_SGR=1
            ${GLANCER_GROFF} -man -Tascii -P-cbou ${GLANCER_MANUAL}
            > ${GLANCER_MANUAL_TEXT}
    DEPENDS ${GLANCER_MANUAL}
    COMMENT "Formatting the manual as text")
  add_custom_target(glancer_manual_text ALL DEPENDS ${GLANCER_MANUAL_TEXT})
  install(FILES ${GLANCER_MANUAL_TEXT} DESTINATION .)
else()
  install(FILES ${GLANCER_MANUAL} DESTINATION .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION . RENAME copyright.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME glancer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME glancer-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
