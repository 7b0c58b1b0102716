# A build for another Linux architecture with Debian's cross compiler
# (GLANCER_CROSS_PROCESSOR: aarch64, s390x, arm for armhf, i686 for i386),
# its libraries taken from a folder of that architecture's packages
# (GLANCER_SYSROOT, made by scripts/cross-sysroot), every program linked
# statically and run under qemu-user: a dynamically linked program of a
# foreign architecture does not run reliably there. With
# GLANCER_CROSS_NATIVE on (i386 on an x86-64 kernel, which runs it itself)
# the programs run as they are, without an emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GLANCER_CROSS_PROCESSOR})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLANCER_CROSS_PROCESSOR GLANCER_SYSROOT
     GLANCER_CROSS_NATIVE)

# Debian's names: the cross tools' prefix, and the folder of the
# architecture's libraries. 32-bit ARM with hardware floating point has an
# ABI of its own in both; i386's tools are named for the i686 they build for.
if(GLANCER_CROSS_PROCESSOR STREQUAL arm)
  set(GLANCER_CROSS_TRIPLET arm-linux-gnueabihf)
  set(GLANCER_CROSS_MULTIARCH arm-linux-gnueabihf)
elseif(GLANCER_CROSS_PROCESSOR STREQUAL i686)
  set(GLANCER_CROSS_TRIPLET i686-linux-gnu)
  set(GLANCER_CROSS_MULTIARCH i386-linux-gnu)
else()
  set(GLANCER_CROSS_TRIPLET ${GLANCER_CROSS_PROCESSOR}-linux-gnu)
  set(GLANCER_CROSS_MULTIARCH ${GLANCER_CROSS_TRIPLET})
endif()
set(CMAKE_C_COMPILER ${GLANCER_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GLANCER_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${GLANCER_CROSS_MULTIARCH})

# Headers and libraries come from the package folder and the cross
# compiler's own tree only, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH ${GLANCER_SYSROOT} /usr/${GLANCER_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ENV{PKG_CONFIG_LIBDIR} ${GLANCER_SYSROOT}/usr/lib/${GLANCER_CROSS_MULTIARCH}/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${GLANCER_SYSROOT})
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

if(NOT GLANCER_CROSS_NATIVE)
  find_program(GLANCER_QEMU qemu-${GLANCER_CROSS_PROCESSOR} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GLANCER_QEMU})
endif()
