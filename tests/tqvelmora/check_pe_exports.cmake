# cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DLIBRARY=<tqVelmora.dll>
#       -DOPERATIONS_MODULE=<TqVelmoraOperations.cmake> -P check_pe_exports.cmake
# Fails unless the DLL's export table holds exactly the operations of the
# library's list under their plain names: no decoration (_name, name@24), no
# helper, no C++ runtime symbol, no forwarder, no export by ordinal only.
cmake_minimum_required(VERSION 3.25)
include(${OPERATIONS_MODULE})
tqvelmora_operation_names(expected)

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}: ${errors}")
endif()
if(NOT listing MATCHES "\n\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[ *[0-9]+\\] [^\n]*\n)*)")
    message(FATAL_ERROR "no export name table in ${LIBRARY}")
endif()
set(table "${CMAKE_MATCH_1}")

set(found)
string(REPLACE "\n" ";" lines "${table}")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.*)$")
        list(APPEND found "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exported names differ\n  expected: ${expected}\n  found:    ${found}")
endif()

# Every entry of the address table has a name above, and none forwards.
list(LENGTH expected count)
if(NOT listing MATCHES "Export Address Table[ \t]+0*([0-9a-fA-F]+)\n")
    message(FATAL_ERROR "no export address table count in ${LIBRARY}")
endif()
math(EXPR addresses "0x${CMAKE_MATCH_1}")
if(NOT addresses EQUAL count)
    message(FATAL_ERROR "the export address table has ${addresses} entries, not ${count}")
endif()
if(listing MATCHES "Forwarder RVA")
    message(FATAL_ERROR "${LIBRARY} forwards an export to another DLL")
endif()
message(STATUS "exports: ${found}")
