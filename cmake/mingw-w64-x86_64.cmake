# Cross build for 64-bit Windows with mingw-w64 (posix thread model, which
# has std::mutex and std::thread), run under wine. Everything is linked in:
# a program that needs the toolchain's DLLs does not start under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GLANCER_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GLANCER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLANCER_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GLANCER_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GLANCER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(GLANCER_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GLANCER_WINE})
