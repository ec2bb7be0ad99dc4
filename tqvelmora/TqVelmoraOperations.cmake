# tqvelmora_operation_names(<variable>): the names of the library's operations,
# in their order, as include/tqVelmoraOperations.h lists them (one line each,
# starting "X("). The export list of the shared library and the check of its
# exports are made from this, so that the list is the one place naming them.
set(TQVELMORA_OPERATIONS_FILE ${CMAKE_CURRENT_LIST_DIR}/include/tqVelmoraOperations.h)

function(tqvelmora_operation_names variable)
    file(READ ${TQVELMORA_OPERATIONS_FILE} text)
    string(REGEX MATCHALL "\nX\\([^,\n]+, *[A-Za-z_][A-Za-z0-9_]*" entries "${text}")
    set(names)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^\nX\\([^,]+, *" "" name "${entry}")
        list(APPEND names ${name})
    endforeach()
    if(NOT names)
        message(FATAL_ERROR "${TQVELMORA_OPERATIONS_FILE} lists no operation")
    endif()
    set(${variable} ${names} PARENT_SCOPE)
endfunction()
