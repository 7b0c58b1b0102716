# Read by cpack before it makes a package: stops with a clear message where
# the Debian package would come out wrong rather than fall back quietly.

if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "The Debian package installs into /usr, and this build into "
                        "${CPACK_PACKAGING_INSTALL_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=/usr")
  endif()
  find_program(GLANCER_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT GLANCER_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps computes the package's Depends; install dpkg-dev "
                        "(scripts/setup packaging)")
  endif()
endif()
