# Builds the MemorySanitizer check: the library's sources, each with its
# path's flags, and MsanHarness.cpp, compiled and linked by clang with
# -fsanitize=memory; and msan_harness_planted, the same with the planted
# leaks. Run by ctest (the build itself uses AddressSanitizer or
# no sanitizer, which cannot be mixed with it).
#   -DCLANG=<clang++> -DSOURCE_DIR=<repository> -DOUT=<folder>
#   -DSOURCES=<list of tqvelmora/src files> -DCPU_PATHS_X86=<the x86 paths>
#   -DFLAGS_<path>=<its flags> for each of them
#   (lists separated by "|", which ctest passes through)
cmake_minimum_required(VERSION 3.25) # IN_LIST, in a script too
set(PATH_SOURCE "_(${CPU_PATHS_X86})$")
string(REPLACE "|" ";" CPU_PATHS_X86 "${CPU_PATHS_X86}")
foreach(list SOURCES ${CPU_PATHS_X86})
    if(list IN_LIST CPU_PATHS_X86)
        set(list FLAGS_${list})
    endif()
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
file(MAKE_DIRECTORY ${OUT})
set(common -O3 -g -std=c++20 -fsanitize=memory -fno-omit-frame-pointer -fno-exceptions -fno-rtti
    -DTQVELMORA_BUILDING -DTQVELMORA_X86_PATHS
    -I${SOURCE_DIR}/tqvelmora/include -I${SOURCE_DIR}/tqvelmora/src -I${SOURCE_DIR}/tests/support)
# All sources at once: execute_process runs its commands side by side.
set(objects)
set(commands)
foreach(source IN LISTS SOURCES)
    get_filename_component(name ${source} NAME_WE)
    set(flags)
    if(name MATCHES "${PATH_SOURCE}")
        set(flags ${FLAGS_${CMAKE_MATCH_1}})
    endif()
    set(object ${OUT}/${name}.o)
    list(APPEND commands COMMAND ${CLANG} ${common} ${flags} -c ${SOURCE_DIR}/tqvelmora/src/${source} -o ${object})
    list(APPEND objects ${object})
endforeach()
execute_process(${commands} RESULTS_VARIABLE results)
foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "msan: a library source did not compile")
    endif()
endforeach()
set(harness ${SOURCE_DIR}/tests/ct/MsanHarness.cpp ${SOURCE_DIR}/tests/support/NegativeControls.cpp)
# And the same with the leaks planted (tests/ct/CMakeLists.txt): only
# tqvelmora_api.cpp holds hooks.
set(planted ${objects})
list(FILTER planted EXCLUDE REGEX "/tqvelmora_api\\.o$")
execute_process(
    COMMAND ${CLANG} ${common} ${harness} ${objects} -o ${OUT}/msan_harness
    COMMAND ${CLANG} ${common} -DTQVELMORA_PLANTED_LEAKS ${harness} ${SOURCE_DIR}/tests/ct/PlantedLeak.cpp
            ${SOURCE_DIR}/tqvelmora/src/tqvelmora_api.cpp ${planted} -o ${OUT}/msan_harness_planted
    RESULTS_VARIABLE results)
foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "msan: a harness did not link")
    endif()
endforeach()
