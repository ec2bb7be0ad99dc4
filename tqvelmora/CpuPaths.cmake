# The library's instruction-set paths, read from the one list of them,
# src/cpu_path_list.h, narrowest first:
#   TQVELMORA_CPU_PATHS       every path's identifier (portable, avx2, ...)
#   TQVELMORA_CPU_PATHS_X86   those built on x86-64 only, each with its own
#                             sources *_<identifier>.cpp and flags
#   TQVELMORA_CPU_PATH_NAMES  the names that tests and benchmarks use
#                             (portable, avx2, ..., avx512-vbmi)
set(_list ${CMAKE_CURRENT_LIST_DIR}/src/cpu_path_list.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_list})
file(STRINGS ${_list} _entries REGEX "^TQV_CPU_PATH_")
set(TQVELMORA_CPU_PATHS)
set(TQVELMORA_CPU_PATHS_X86)
set(TQVELMORA_CPU_PATH_NAMES)
foreach(entry IN LISTS _entries)
    if(NOT entry MATCHES "^TQV_CPU_PATH_(ANY|X86)\\(([a-z0-9_]+), \"([a-z0-9-]+)\"\\)$")
        message(FATAL_ERROR "cpu_path_list.h: cannot read \"${entry}\"")
    endif()
    list(APPEND TQVELMORA_CPU_PATHS ${CMAKE_MATCH_2})
    list(APPEND TQVELMORA_CPU_PATH_NAMES ${CMAKE_MATCH_3})
    if(CMAKE_MATCH_1 STREQUAL "X86")
        list(APPEND TQVELMORA_CPU_PATHS_X86 ${CMAKE_MATCH_2})
    endif()
endforeach()
