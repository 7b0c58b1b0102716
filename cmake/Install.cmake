# What `cmake --install` puts where, and the Debian package made from it by
# CPack: the program, its manual page, the sample file and the notes that a
# Debian package carries in its doc folder.

set(GLANCER_DOC_DIR share/doc/glancer)

install(TARGETS glancer RUNTIME DESTINATION bin)

# Debian keeps manual pages compressed; without gzip the page goes in plain.
find_program(GLANCER_GZIP gzip)
set(GLANCER_MANUAL ${PROJECT_SOURCE_DIR}/docs/glancer.1)
if(GLANCER_GZIP)
  set(GLANCER_MANUAL_GZ ${PROJECT_BINARY_DIR}/manual/glancer.1.gz)
  # -n leaves out the name and time stamp, so the same page packs the same.
  add_custom_command(
    OUTPUT ${GLANCER_MANUAL_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/manual
    COMMAND ${CMAKE_COMMAND} -E copy ${GLANCER_MANUAL} ${PROJECT_BINARY_DIR}/manual/glancer.1
    COMMAND ${GLANCER_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/manual/glancer.1
    DEPENDS ${GLANCER_MANUAL}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(glancer_manual ALL DEPENDS ${GLANCER_MANUAL_GZ})
  install(FILES ${GLANCER_MANUAL_GZ} DESTINATION share/man/man1)
else()
  install(FILES ${GLANCER_MANUAL} DESTINATION share/man/man1)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.txt ${PROJECT_SOURCE_DIR}/examples/sample-866.txt
        DESTINATION ${GLANCER_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${GLANCER_DOC_DIR})

# The package.
set(GLANCER_MAINTAINER "GLANCER developers <glancer@invalid>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glancer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${GLANCER_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer for DOS text files (code page 437)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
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
find_program(GLANCER_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(GLANCER_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libtinfo6")
endif()
include(CPack)
