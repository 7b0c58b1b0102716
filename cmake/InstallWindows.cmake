# The Windows program's version information and manifest, and its package:
# a ZIP of glancer.exe with a README for Windows, the manual as plain text,
# the licence, the copyright notes and the samples, every text file with
# CR LF line ends.

enable_language(RC)
set(GLANCER_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(GLANCER_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(GLANCER_MANIFEST ${PROJECT_BINARY_DIR}/windows/glancer.exe.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/pc/windows/glancer.manifest ${GLANCER_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/pc/windows/glancer.rc.in
               ${PROJECT_BINARY_DIR}/windows/glancer.rc @ONLY)
target_sources(glancer PRIVATE ${PROJECT_BINARY_DIR}/windows/glancer.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/windows/glancer.rc PROPERTIES
                            OBJECT_DEPENDS ${GLANCER_MANIFEST})

install(TARGETS glancer RUNTIME DESTINATION .)

set(GLANCER_PACKAGE_TEXT ${PROJECT_BINARY_DIR}/package-text)
# Each text file of the package, copied with CR LF line ends: source, name.
function(glancer_text_file source name)
  add_custom_command(
    OUTPUT ${GLANCER_PACKAGE_TEXT}/${name}
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${GLANCER_PACKAGE_TEXT}/${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/ToCrLf.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/ToCrLf.cmake)
  set_property(GLOBAL APPEND PROPERTY GLANCER_PACKAGE_TEXT_FILES ${GLANCER_PACKAGE_TEXT}/${name})
  get_filename_component(folder ${name} DIRECTORY)
  install(FILES ${GLANCER_PACKAGE_TEXT}/${name} DESTINATION ./${folder})
endfunction()

# The samples are DOS text files already.
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.txt ${PROJECT_SOURCE_DIR}/examples/sample-866.txt
        DESTINATION examples)

# The manual names the sample where the ZIP puts it, beside the program.
set(GLANCER_SAMPLE_PATH "examples\\esample.txt")
set(GLANCER_SAMPLE_866_PATH "examples\\esample\\-866.txt")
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
  glancer_text_file(${GLANCER_MANUAL_TEXT} glancer.txt)
else()
  glancer_text_file(${GLANCER_MANUAL} glancer.1.txt)
endif()
glancer_text_file(${PROJECT_SOURCE_DIR}/docs/windows/README.txt README.txt)
glancer_text_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
glancer_text_file(${PROJECT_SOURCE_DIR}/debian/copyright copyright.txt)
get_property(GLANCER_PACKAGE_TEXT_FILES GLOBAL PROPERTY GLANCER_PACKAGE_TEXT_FILES)
add_custom_target(glancer_package_text ALL DEPENDS ${GLANCER_PACKAGE_TEXT_FILES})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME glancer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME glancer-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
