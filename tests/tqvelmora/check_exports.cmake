# cmake -DNM=<nm> -DLIBRARY=<libtqVelmora.so> -DOPERATIONS_MODULE=<TqVelmoraOperations.cmake>
#       -P check_exports.cmake
# Fails unless the library's defined dynamic symbols are exactly the
# operations of the library's list: no helper, no C++ runtime symbol, no
# version node. Nothing is ignored.
include(${OPERATIONS_MODULE})
tqvelmora_operation_names(expected)

execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

set(found)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ")
        list(APPEND found ${CMAKE_MATCH_1})
    endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  found:    ${found}")
endif()
message(STATUS "exports: ${found}")
