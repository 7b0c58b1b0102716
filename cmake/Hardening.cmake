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

# The switches below are for ELF targets; a Windows build links another way.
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
