# A Release build is hardened by default: stack protector, fortified libc
# calls, a position-independent executable, read-only relocations bound at
# start, and stack-clash and control-flow protection where the compiler has
# them. The sanitizer and fuzzing builds keep their own instrumentation and
# are left as they are.

option(GLANCER_HARDEN "Harden Release builds (stack protector, fortify, PIE, full RELRO)" ON)

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# The fortify checks need the optimiser, so they are given to the optimised
# build types only; a Debug build would warn that they do nothing.
set(GLANCER_HARDENED_CONFIGS Release RelWithDebInfo MinSizeRel)

# The switches below are for ELF targets; the Windows build has its own below.
if(GLANCER_HARDEN AND NOT WIN32 AND NOT GLANCER_SANITIZE AND NOT GLANCER_FUZZ)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  add_compile_options(-fstack-protector-strong)
  # Each of these is given where the compiler knows it.
  foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "GLANCER_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      add_compile_options(${flag})
    endif()
  endforeach()
  # A level set already by the compiler or the caller is replaced, not
  # redefined, so that no build warns about it.
  string(JOIN "," GLANCER_HARDENED_LIST ${GLANCER_HARDENED_CONFIGS})
  add_compile_options("$<$<CONFIG:${GLANCER_HARDENED_LIST}>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# The Windows build's hardening, as mingw-w64 has it: stack protector and
# fortified calls (their checks live in libssp, linked in), and the image
# marked for address-space randomisation (a relocatable 64-bit image, high
# entropy) and for a stack and heap that never run code. Newer binutils set
# the marks by default; they are stated here so that no toolchain leaves
# them out. An optimised build is stripped of its debug sections.
if(GLANCER_HARDEN AND WIN32)
  string(JOIN "," GLANCER_HARDENED_LIST ${GLANCER_HARDENED_CONFIGS})
  add_compile_options(-fstack-protector-strong
                      "$<$<CONFIG:${GLANCER_HARDENED_LIST}>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-fstack-protector-strong LINKER:--dynamicbase LINKER:--nxcompat
                   LINKER:--high-entropy-va "$<$<CONFIG:${GLANCER_HARDENED_LIST}>:-s>")
  link_libraries(ssp)
endif()
