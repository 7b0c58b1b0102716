# Checks that the manual's ENVIRONMENT section names every environment
# variable that the program reads: each getenv in src/, by its literal or
# by the named constant it is given, and TERM, which terminfo reads for it.
#
#     cmake -DSOURCE_DIR=... -P manual_environment.cmake

set(variables TERM)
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
endforeach()
list(REMOVE_DUPLICATES variables)

file(READ ${SOURCE_DIR}/docs/glancer.1.in manual)
if(NOT manual MATCHES "\n\\.SH ENVIRONMENT\n(.*)")
  message(FATAL_ERROR "the manual has no ENVIRONMENT section")
endif()
set(section "${CMAKE_MATCH_1}")
string(FIND "${section}" "\n.SH " end)
string(SUBSTRING "${section}" 0 ${end} section)

set(missing)
foreach(variable IN LISTS variables)
  # A name in the section is a word of its own, as a tag or in the text.
  if(NOT section MATCHES "(^|[^A-Za-z0-9_])${variable}([^A-Za-z0-9_]|$)")
    list(APPEND missing ${variable})
  endif()
endforeach()
list(LENGTH variables count)
if(missing)
  message(FATAL_ERROR "the manual's ENVIRONMENT section does not name: ${missing}")
endif()
message(STATUS "the manual names all ${count} variables the program reads: ${variables}")
