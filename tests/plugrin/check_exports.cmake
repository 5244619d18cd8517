# cmake -DLIB=<libplugrin.so> -DNM=<nm> -DREADELF=<readelf> -P check_exports.cmake
# Fails unless the library's dynamic symbol table defines exactly the
# library's exports and none of its needed libraries is a Qt one.
set(expected
  DLLfunc_USB_Close
  DLLfunc_USB_GetPrinterName
  DLLfunc_USB_GetPrinterSatus
  DLLfunc_USB_OPEN
  DLLfunc_USB_ReadData
  DLLfunc_USB_SetNotifyHook
  DLLfunc_USB_WriteData)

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

execute_process(COMMAND ${READELF} -d ${LIB} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIB}: ${rc}")
endif()
if(dyn MATCHES "NEEDED[^\n]*Qt")
  message(FATAL_ERROR "the library depends on Qt:\n${dyn}")
endif()
message(STATUS "exports: ${found}")
