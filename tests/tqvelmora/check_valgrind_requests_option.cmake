# cmake -DCASE=<case> -DSOURCE_DIR=<repository> -DOUT=<folder> -DGENERATOR=<generator>
#       -DMAKE_PROGRAM=<its tool> -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> [-DTOOLCHAIN=<MinGW toolchain file>]
#       -P check_valgrind_requests_option.cmake
# Configures the repository (the library alone) afresh in OUT and checks what
# TQVELMORA_VALGRIND_REQUESTS made of it: whether the configure step passed,
# and whether the library's ct.cpp is compiled with the requests. The header
# is hidden by naming an empty folder as the one that holds it.
#   default  Linux, header found: requests on
#   missing  Linux, header not found: the configure step fails and says why
#   off      Linux, requests turned off: no header needed, none compiled in
#   mingw    the MinGW toolchain: off by default, no header needed
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/no-valgrind")
set(no_header "-DTQVELMORA_VALGRIND_INCLUDE_DIR=${OUT}/no-valgrind")
set(args -S "${SOURCE_DIR}" -B "${OUT}/build" -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
    -DKESTRUNE_BUILD_APP=OFF -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF)
if(CASE STREQUAL "default")
    set(expect_configured ON)
    set(expect_requests ON)
elseif(CASE STREQUAL "missing")
    list(APPEND args ${no_header})
    set(expect_configured OFF)
elseif(CASE STREQUAL "off")
    list(APPEND args ${no_header} -DTQVELMORA_VALGRIND_REQUESTS=OFF)
    set(expect_configured ON)
    set(expect_requests OFF)
elseif(CASE STREQUAL "mingw")
    list(APPEND args ${no_header} "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
    set(expect_configured ON)
    set(expect_requests OFF)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
if(NOT CASE STREQUAL "mingw")
    list(APPEND args "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" ${args} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
# CMake wraps long messages; join the lines again to match them.
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(NOT expect_configured)
    if(status EQUAL 0)
        message(FATAL_ERROR "${CASE}: the configure step passed without valgrind's header")
    endif()
    if(NOT output MATCHES "TQVELMORA_VALGRIND_REQUESTS is ON, but valgrind's header valgrind/memcheck.h is not found"
       OR NOT output MATCHES "-DTQVELMORA_VALGRIND_REQUESTS=OFF")
        message(FATAL_ERROR "${CASE}: the configure step failed without saying why: ${output}")
    endif()
    message("${CASE}: refused, as it must be")
    return()
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CASE}: the configure step failed: ${output}")
endif()

# The compile commands of ct.cpp, which issues the requests.
file(READ "${OUT}/build/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
set(seen 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    if(NOT file MATCHES "/tqvelmora/src/ct\\.cpp$")
        continue()
    endif()
    math(EXPR seen "${seen} + 1")
    string(JSON command GET "${commands}" ${i} command)
    if(command MATCHES " -DTQVELMORA_VALGRIND_REQUESTS( |=)")
        set(requests ON)
    else()
        set(requests OFF)
    endif()
    if(NOT requests STREQUAL expect_requests)
        message(FATAL_ERROR "${CASE}: ct.cpp compiled with requests ${requests}, not ${expect_requests}: ${command}")
    endif()
endforeach()
if(seen EQUAL 0)
    message(FATAL_ERROR "${CASE}: no compile command for tqvelmora/src/ct.cpp")
endif()
message("${CASE}: requests ${expect_requests}, as they must be")
