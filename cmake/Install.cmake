# What `cmake --install` puts where: the program, its manual page, the
# samples and the notes for its users (a short README, the copyright and the
# changelog). The Debian package is made from this install by debian/rules.

set(GLANCER_DOC_DIR share/doc/glancer)

install(TARGETS glancer RUNTIME DESTINATION bin)
# The compiler's notes in the program (.comment) are of no use to anyone who
# runs it; a stripped install leaves them out as well.
find_program(GLANCER_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
if(GLANCER_OBJCOPY)
  install(CODE "set(glancer_objcopy \"${GLANCER_OBJCOPY}\")")
  install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND "${glancer_objcopy}" --remove-section=.comment
                              "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/glancer"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()]])
endif()

# The manual page names the sample where this install puts it.
set(GLANCER_SAMPLE_PATH ${CMAKE_INSTALL_PREFIX}/${GLANCER_DOC_DIR}/examples/sample.txt)
set(GLANCER_SAMPLE_866_PATH ${CMAKE_INSTALL_PREFIX}/${GLANCER_DOC_DIR}/examples/sample\\-866.txt)
set(GLANCER_MANUAL ${PROJECT_BINARY_DIR}/manual/glancer.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/glancer.1.in ${GLANCER_MANUAL} @ONLY)
set(GLANCER_CHANGELOG ${PROJECT_SOURCE_DIR}/debian/changelog)

# Manual pages and changelogs are kept compressed; without gzip they go in
# plain.
find_program(GLANCER_GZIP gzip)
if(GLANCER_GZIP)
  # -n leaves out the name and time stamp, so the same page packs the same.
  add_custom_command(
    OUTPUT ${GLANCER_MANUAL}.gz ${PROJECT_BINARY_DIR}/manual/changelog.gz
    COMMAND ${GLANCER_GZIP} -9 -n -c ${GLANCER_MANUAL} > ${GLANCER_MANUAL}.gz
    COMMAND ${GLANCER_GZIP} -9 -n -c ${GLANCER_CHANGELOG} > ${PROJECT_BINARY_DIR}/manual/changelog.gz
    DEPENDS ${GLANCER_MANUAL} ${GLANCER_CHANGELOG}
    COMMENT "Compressing the manual page and the changelog")
  add_custom_target(glancer_manual ALL DEPENDS ${GLANCER_MANUAL}.gz ${PROJECT_BINARY_DIR}/manual/changelog.gz)
  install(FILES ${GLANCER_MANUAL}.gz DESTINATION share/man/man1)
  install(FILES ${PROJECT_BINARY_DIR}/manual/changelog.gz DESTINATION ${GLANCER_DOC_DIR})
else()
  install(FILES ${GLANCER_MANUAL} DESTINATION share/man/man1)
  install(FILES ${GLANCER_CHANGELOG} DESTINATION ${GLANCER_DOC_DIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.txt ${PROJECT_SOURCE_DIR}/examples/sample-866.txt
        DESTINATION ${GLANCER_DOC_DIR}/examples)
# The build and design notes (README.md) stay with the source.
install(FILES ${PROJECT_SOURCE_DIR}/docs/README ${PROJECT_SOURCE_DIR}/debian/copyright
        DESTINATION ${GLANCER_DOC_DIR})
