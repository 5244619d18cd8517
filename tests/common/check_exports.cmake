# cmake -DLIB=<lib.so> -DNM=<nm> -DEXPORTS=<sym,sym,...>
#       [-DREADELF=<readelf> [-DNEEDED=<lib,...>] [-DNOT_NEEDED=<lib,...>]]
#       -P check_exports.cmake
# Fails unless the library's dynamic symbol table defines exactly EXPORTS.
# With READELF it also fails unless the library needs every library named in
# NEEDED and none named in NOT_NEEDED (each a part of the needed library's
# file name, as "libplugrin" or "Qt"). Lists are comma separated, so that
# they pass through a test's command line in one argument.
foreach(var LIB NM EXPORTS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_exports.cmake needs -D${var}=...")
  endif()
endforeach()
string(REPLACE "," ";" expected "${EXPORTS}")
string(REPLACE "," ";" needed "${NEEDED}")
string(REPLACE "," ";" notNeeded "${NOT_NEEDED}")

execute_process(COMMAND ${NM} -D --defined-only ${LIB}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}: ${rc}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(found)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ ]+)$")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  found:    ${found}")
endif()

if(needed OR notNeeded)
  if(NOT READELF)
    message(FATAL_ERROR "check_exports.cmake needs -DREADELF=... to check needed libraries")
  endif()
  execute_process(COMMAND ${READELF} -d ${LIB} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${LIB}: ${rc}")
  endif()
  foreach(lib IN LISTS needed)
    if(NOT dyn MATCHES "NEEDED[^\n]*${lib}")
      message(FATAL_ERROR "the library does not link ${lib}:\n${dyn}")
    endif()
  endforeach()
  foreach(lib IN LISTS notNeeded)
    if(dyn MATCHES "NEEDED[^\n]*${lib}")
      message(FATAL_ERROR "the library depends on ${lib}:\n${dyn}")
    endif()
  endforeach()
endif()
message(STATUS "exports: ${found}")
