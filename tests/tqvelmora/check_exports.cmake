# cmake -DNM=<nm> -DLIBRARY=<libtqVelmora.so> -DOPERATIONS_MODULE=<TqVelmoraOperations.cmake>
#       -P check_exports.cmake
# Fails unless the library's defined dynamic symbols are exactly the
# operations of the library's list, each as the default version of the node
# TQVELMORA_1 (name@@TQVELMORA_1), and that node itself: no helper, no C++
# runtime symbol, no other version. Nothing is ignored.
include(${OPERATIONS_MODULE})
tqvelmora_operation_names(operations)
set(node TQVELMORA_1)
set(expected ${node})
foreach(name IN LISTS operations)
    list(APPEND expected "${name}@@${node}")
endforeach()

execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

set(found)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([A-Za-z]) ")
        set(symbol ${CMAKE_MATCH_1})
        # The version node is an absolute symbol; everything else must be code.
        if(NOT (symbol STREQUAL node AND CMAKE_MATCH_2 STREQUAL "A") AND NOT CMAKE_MATCH_2 STREQUAL "T")
            message(FATAL_ERROR "${symbol} is exported as ${CMAKE_MATCH_2}, not as a function")
        endif()
        list(APPEND found ${symbol})
    endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  found:    ${found}")
endif()
message(STATUS "exports: ${found}")
