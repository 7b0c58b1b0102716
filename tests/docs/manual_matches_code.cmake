# Checks the manual against the code:
# - its ENVIRONMENT section has one entry for each variable that the program
#   reads, and none for a variable it does not read: each getenv in src/, by
#   its literal or by the named constant it is given, and the variables with
#   which the terminfo library finds the entry of TERM;
# - the default delay its ESCDELAY entry gives is the key decoder's;
# - its EXIT STATUS section lists the exit codes that the code returns: the
#   viewer's run and every exit with a literal code in src/.
#
#     cmake -DSOURCE_DIR=... -P manual_matches_code.cmake

cmake_policy(VERSION 3.25)

set(failures)

# ---- what the code reads and returns ----

set(variables TERM TERMINFO HOME TERMINFO_DIRS)
set(codes)
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.hpp)
foreach(source IN LISTS sources)
  file(READ ${source} text)
  string(REGEX MATCHALL "getenv\\([^)]*\\)" calls "${text}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^getenv\\((.*)\\)$" "\\1" argument "${call}")
    string(STRIP "${argument}" argument)
    if(argument MATCHES "^\"([A-Za-z0-9_]+)\"$")
      list(APPEND variables ${CMAKE_MATCH_1})
    elseif(argument MATCHES "^[A-Za-z_][A-Za-z0-9_]*$"
           AND text MATCHES "[^A-Za-z0-9_]${argument} = \"([A-Za-z0-9_]+)\"")
      list(APPEND variables ${CMAKE_MATCH_1})
    else()
      message(FATAL_ERROR "${source}: cannot tell which variable ${call} reads; "
                          "give getenv a literal or a constant defined in the same file")
    endif()
  endforeach()
  string(REGEX MATCHALL "(exit_process|_exit|_Exit|std::exit)\\([0-9]+\\)" exits "${text}")
  foreach(call IN LISTS exits)
    string(REGEX REPLACE "^.*\\(([0-9]+)\\)$" "\\1" code "${call}")
    list(APPEND codes ${code})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES variables)

file(READ ${SOURCE_DIR}/src/viewer/run.cpp run)
string(REGEX MATCHALL "return [0-9]+" returns "${run}")
foreach(statement IN LISTS returns)
  string(REGEX REPLACE "^return " "" code "${statement}")
  list(APPEND codes ${code})
endforeach()
list(REMOVE_DUPLICATES codes)
list(SORT codes)

file(READ ${SOURCE_DIR}/src/pc/posix/key_decoder.hpp decoder)
if(NOT decoder MATCHES "default_escape_delay_ms = ([0-9]+);")
  message(FATAL_ERROR "key_decoder.hpp has no default_escape_delay_ms")
endif()
set(escape_delay ${CMAKE_MATCH_1})

# ---- what the manual says ----

file(READ ${SOURCE_DIR}/docs/glancer.1.in manual)
# section(NAME OUT): the text of the manual's section NAME, up to the next.
function(section name out)
  string(FIND "${manual}" "\n.SH ${name}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "the manual has no ${name} section")
  endif()
  string(SUBSTRING "${manual}" ${start} -1 text)
  string(SUBSTRING "${text}" 1 -1 text)
  string(FIND "${text}" "\n.SH " end)
  string(SUBSTRING "${text}" 0 ${end} text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Each entry is a .TP paragraph whose tag line names its variables.
section(ENVIRONMENT environment)
string(REGEX MATCHALL "\\.TP[^\n]*\n[^\n]*" tags "${environment}")
set(entries)
foreach(tag IN LISTS tags)
  # The tag's words without its font macro (.B, .BR).
  string(REGEX REPLACE "^\\.TP[^\n]*\n(\\.[A-Z]+ )?" "" tag "${tag}")
  string(REGEX MATCHALL "[A-Z][A-Z0-9_]+" names "${tag}")
  if(NOT names)
    list(APPEND failures "an ENVIRONMENT entry names no variable: ${tag}")
  endif()
  list(APPEND entries ${names})
endforeach()
set(seen)
foreach(name IN LISTS entries)
  if(name IN_LIST seen)
    list(APPEND failures "ENVIRONMENT has more than one entry for ${name}")
  endif()
  list(APPEND seen ${name})
  if(NOT name IN_LIST variables)
    list(APPEND failures "ENVIRONMENT has an entry for ${name}, which the program does not read")
  endif()
endforeach()
foreach(variable IN LISTS variables)
  if(NOT variable IN_LIST entries)
    list(APPEND failures "ENVIRONMENT has no entry for ${variable}, which the program reads")
  endif()
endforeach()

# The ESCDELAY entry runs from its tag to the next paragraph macro but .B.
if(environment MATCHES "\n\\.TP[^\n]*\n\\.B ESCDELAY\n(([^.][^\n]*\n|\\.B[^\n]*\n)*)")
  string(REGEX MATCHALL "[0-9]+ ms" delays "${CMAKE_MATCH_1}")
  if(NOT delays)
    list(APPEND failures "the ESCDELAY entry gives no default delay")
  endif()
  foreach(delay IN LISTS delays)
    if(NOT delay STREQUAL "${escape_delay} ms")
      list(APPEND failures "the ESCDELAY entry says ${delay}, the decoder's default is ${escape_delay} ms")
    endif()
  endforeach()
endif()

# Each exit code is a .TP paragraph whose tag is the number.
section("EXIT STATUS" exit_status)
string(REGEX MATCHALL "\\.TP[^\n]*\n[0-9]+\n" tags "${exit_status}")
set(listed)
foreach(tag IN LISTS tags)
  string(REGEX REPLACE "^\\.TP[^\n]*\n([0-9]+)\n$" "\\1" code "${tag}")
  list(APPEND listed ${code})
endforeach()
list(SORT listed)
if(NOT listed STREQUAL codes)
  list(JOIN listed ", " listed_text)
  list(JOIN codes ", " codes_text)
  list(APPEND failures "EXIT STATUS lists the codes ${listed_text}, the code returns ${codes_text}")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the manual does not match the code:\n  ${text}")
endif()
list(JOIN variables ", " variables)
list(JOIN codes ", " codes)
message(STATUS "the manual matches the code: variables ${variables}; exit codes ${codes}")
