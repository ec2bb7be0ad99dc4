# The library's sources and how each is compiled, for every build of them:
# the shared library and its static copy (tqvelmora/CMakeLists.txt) and the
# constant-time checks' test of themselves (tests/ct). Include it where
# needed.
set(TQVELMORA_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/src)
set(TQVELMORA_SOURCES
    args.cpp
    cbc_encrypt.cpp
    cbc_encrypt_avx2.cpp
    cbc_encrypt_avx512.cpp
    cbc_encrypt_avx512_vbmi.cpp
    cpu_features.cpp
    cpu_paths.cpp
    ct.cpp
    des_bitslice.cpp
    des_bitslice_avx2.cpp
    des_bitslice_avx512.cpp
    des_bitslice_portable.cpp
    des_key_schedule.cpp
    des_key_schedule_avx2.cpp
    des_key_schedule_avx512_vbmi.cpp
    des_short_inputs.cpp
    des_tables.cpp
    ecb_lanes_avx2.cpp
    ecb_serial_avx512_vbmi.cpp
    hex_codec.cpp
    hex_codec_avx2.cpp
    hex_codec_avx512.cpp
    hex_codec_avx512_vbmi.cpp
    hex_codec_portable.cpp
    kernels_avx2.cpp
    kernels_avx512.cpp
    kernels_avx512_vbmi.cpp
    kernels_portable.cpp
    pkcs7.cpp
    tqvelmora_api.cpp
    wipe.cpp)

# Instruction-set paths beyond the portable one exist on x86-64 only. A source
# named *_<path>.cpp is compiled for its path alone, with the path's flags
# (see src/cpu_paths.h); its table file kernels_<path>.cpp checks at run time
# that the CPU has every instruction set that these flags allow.
include(${CMAKE_CURRENT_LIST_DIR}/CpuPaths.cmake)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(TQVELMORA_X86_PATHS ON)
endif()
set(TQVELMORA_FLAGS_avx2 -mavx2 -mbmi -mbmi2 -mpopcnt -mlzcnt)
set(TQVELMORA_FLAGS_avx512 ${TQVELMORA_FLAGS_avx2} -mavx512f -mavx512bw -mavx512dq -mavx512vl)
set(TQVELMORA_FLAGS_avx512_vbmi ${TQVELMORA_FLAGS_avx512} -mavx512vbmi -mavx512vbmi2 -mgfni)
foreach(path IN LISTS TQVELMORA_CPU_PATHS_X86)
    if(NOT DEFINED TQVELMORA_FLAGS_${path})
        message(FATAL_ERROR "The instruction-set path ${path} has no TQVELMORA_FLAGS_${path}")
    endif()
endforeach()
string(REPLACE ";" "|" _x86_paths "${TQVELMORA_CPU_PATHS_X86}")
set(TQVELMORA_PATH_SOURCE "_(${_x86_paths})\\.cpp$")

# The bitsliced kernels are long straight runs of independent gates: let the
# compiler's first scheduling pass interleave neighbouring S-boxes, which
# the CPU's scheduler window is too small to do.
# The AVX2 kernel instead keeps the order of the generator's whole rounds
# (sbox_round.py), which fits 16 registers: no expression forwarded into its
# use at expansion (TER moves the loads) and no scheduling after register
# allocation (measured 82% of the op-count limit, 76-78% with the flags above).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(TQVELMORA_BITSLICE_FLAGS -fschedule-insns -fsched-pressure)
    set(TQVELMORA_BITSLICE_AVX2_FLAGS -fno-tree-ter -fno-schedule-insns2)
endif()

# tqvelmora_objects(target [source...]): an object library of the library's
# sources (or of those named), each compiled as the shared library needs it.
# The shared library and the static copy that the tests link are made from
# one such set; the constant-time checks' test recompiles one file with a
# definition of its own.
function(tqvelmora_objects target)
    set(sources)
    set(wanted ${ARGN})
    if(NOT wanted)
        set(wanted ${TQVELMORA_SOURCES})
    endif()
    foreach(source IN LISTS wanted)
        set(file ${TQVELMORA_SOURCE_DIR}/${source})
        if(source MATCHES "${TQVELMORA_PATH_SOURCE}")
            if(NOT TQVELMORA_X86_PATHS)
                continue()
            endif()
            set(options ${TQVELMORA_FLAGS_${CMAKE_MATCH_1}})
            if(source STREQUAL "des_bitslice_avx2.cpp")
                list(APPEND options ${TQVELMORA_BITSLICE_AVX2_FLAGS})
            elseif(source MATCHES "^des_bitslice_")
                list(APPEND options ${TQVELMORA_BITSLICE_FLAGS})
            endif()
            set_source_files_properties(${file} TARGET_DIRECTORY ${target}
                PROPERTIES COMPILE_OPTIONS "${options}")
        endif()
        list(APPEND sources ${file})
    endforeach()
    target_sources(${target} PRIVATE ${sources})
    target_link_libraries(${target} PUBLIC tqVelmora_headers)
    target_include_directories(${target} PUBLIC ${TQVELMORA_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE TQVELMORA_BUILDING
                               $<$<BOOL:${TQVELMORA_X86_PATHS}>:TQVELMORA_X86_PATHS>)
    if(TQVELMORA_VALGRIND_REQUESTS)
        # (tqvelmora/CMakeLists.txt)
        target_compile_definitions(${target} PRIVATE TQVELMORA_VALGRIND_REQUESTS)
        target_include_directories(${target} PRIVATE ${TQVELMORA_VALGRIND_INCLUDE_DIR})
    endif()
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
    kestrune_warnings(${target})
    if(NOT MSVC)
        # The library needs neither exceptions nor RTTI, and so no C++ runtime.
        target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
    endif()
endfunction()
