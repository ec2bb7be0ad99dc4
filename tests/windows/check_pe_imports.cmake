# cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> "-DFILES=<file>;..." "-DSYSTEM_DLLS=<name>;..."
#       -P check_pe_imports.cmake
# Fails unless every file imports from the given system DLLs alone (names
# compared without regard to case): a MinGW runtime DLL (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll) or any other DLL that a clean
# Windows does not have is refused.
cmake_minimum_required(VERSION 3.25)
string(TOLOWER "${SYSTEM_DLLS}" allowed)
set(failures)
foreach(file IN LISTS FILES)
    execute_process(COMMAND ${OBJDUMP} -p ${file}
        OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} failed on ${file}: ${errors}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" names "${listing}")
    if(NOT names)
        list(APPEND failures "${file} imports nothing: its import table was not read")
    endif()
    set(imports)
    foreach(entry IN LISTS names)
        string(REGEX REPLACE "^DLL Name: " "" name "${entry}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" name)
        list(APPEND imports ${name})
        if(NOT name IN_LIST allowed)
            list(APPEND failures "${file} imports ${name}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES imports)
    message(STATUS "${file}: ${imports}")
endforeach()
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "DLLs that are not part of Windows:\n  ${text}")
endif()
