# A build for another Linux architecture with Debian's cross compiler
# (GLANCER_CROSS_PROCESSOR: aarch64, s390x), its libraries taken from a
# folder of that architecture's packages (GLANCER_SYSROOT, made by
# scripts/cross-sysroot), every program linked statically and run under
# qemu-user: a dynamically linked program of a foreign architecture does not
# run reliably there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GLANCER_CROSS_PROCESSOR})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLANCER_CROSS_PROCESSOR GLANCER_SYSROOT)

set(GLANCER_CROSS_TRIPLET ${GLANCER_CROSS_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${GLANCER_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GLANCER_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${GLANCER_CROSS_TRIPLET})

# Headers and libraries come from the package folder and the cross
# compiler's own tree only, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH ${GLANCER_SYSROOT} /usr/${GLANCER_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ENV{PKG_CONFIG_LIBDIR} ${GLANCER_SYSROOT}/usr/lib/${GLANCER_CROSS_TRIPLET}/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${GLANCER_SYSROOT})
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(GLANCER_QEMU qemu-${GLANCER_CROSS_PROCESSOR} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GLANCER_QEMU})
