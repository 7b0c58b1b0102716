# What `cmake --install` puts where, and the Debian package made from it by
# CPack: the program, its manual page, the sample file and the notes that a
# Debian package carries in its doc folder (copyright, changelog).

set(GLANCER_DOC_DIR share/doc/glancer)
# A placeholder: whoever publishes the package sets their own address.
set(GLANCER_MAINTAINER "GLANCER developers <glancer@invalid>"
    CACHE STRING "Maintainer named in the Debian package")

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
# The Debian changelog, with this version and maintainer.
set(GLANCER_CHANGELOG ${PROJECT_BINARY_DIR}/manual/changelog)
configure_file(${PROJECT_SOURCE_DIR}/docs/changelog.in ${GLANCER_CHANGELOG} @ONLY)

# Debian keeps manual pages and changelogs compressed; without gzip they go
# in plain.
find_program(GLANCER_GZIP gzip)
if(GLANCER_GZIP)
  # -n leaves out the name and time stamp, so the same page packs the same.
  add_custom_command(
    OUTPUT ${GLANCER_MANUAL}.gz ${GLANCER_CHANGELOG}.gz
    COMMAND ${GLANCER_GZIP} -9 -n -c ${GLANCER_MANUAL} > ${GLANCER_MANUAL}.gz
    COMMAND ${GLANCER_GZIP} -9 -n -c ${GLANCER_CHANGELOG} > ${GLANCER_CHANGELOG}.gz
    DEPENDS ${GLANCER_MANUAL} ${GLANCER_CHANGELOG}
    COMMENT "Compressing the manual page and the changelog")
  add_custom_target(glancer_manual ALL DEPENDS ${GLANCER_MANUAL}.gz ${GLANCER_CHANGELOG}.gz)
  install(FILES ${GLANCER_MANUAL}.gz DESTINATION share/man/man1)
  install(FILES ${GLANCER_CHANGELOG}.gz DESTINATION ${GLANCER_DOC_DIR})
else()
  install(FILES ${GLANCER_MANUAL} DESTINATION share/man/man1)
  install(FILES ${GLANCER_CHANGELOG} DESTINATION ${GLANCER_DOC_DIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.txt ${PROJECT_SOURCE_DIR}/examples/sample-866.txt
        DESTINATION ${GLANCER_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${GLANCER_DOC_DIR})

# The package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glancer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${GLANCER_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer for DOS text files (code page 437)")
# The package holds what this build installs, where it installs it, so that
# the manual names the right paths; packaging checks that this is /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageChecks.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GLANCER_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary in front as the package's first description line.
set(CPACK_PACKAGE_DESCRIPTION
    "GLANCER shows one plain text file written for DOS on the terminal as the
80-column, 25-row text screen of a PC shows it: every byte as its code page
437 glyph, box drawing and all, in the PC's colours, with the rows that hold
the two triangle characters picked out in yellow and light red. It moves by
line, by page, to tenths of the file and by 10 columns, and it never writes
to the file.")
# Depends is computed from the libraries the program links, with their
# versions; cpack stops when it cannot be (see PackageChecks.cmake).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
