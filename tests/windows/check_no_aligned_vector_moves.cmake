# cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> "-DFILES=<file>;..." -P check_no_aligned_vector_moves.cmake
# Fails if the code of a file moves a 32- or 64-byte vector register to or
# from memory with an aligned move (vmovdqa, vmovdqa32/64, vmovaps, vmovapd).
# On Win64 GCC spills such registers to stack slots that are only 16-byte
# aligned, where an aligned move faults; cmake/KestruneMinGW.cmake has the
# assembler write every such move unaligned. This holds whichever CPU runs
# the tests, including one without AVX2 or AVX-512.
cmake_minimum_required(VERSION 3.25)
set(failures)
foreach(file IN LISTS FILES)
    execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${file}
        OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} failed on ${file}: ${errors}")
    endif()
    if(NOT listing MATCHES "\tret")
        message(FATAL_ERROR "no code found in ${file}")
    endif()
    string(REGEX MATCHALL "[^\n]*\tvmov(dqa|dqa32|dqa64|aps|apd)[ \t][^\n]*%[yz]mm[^\n]*\\([^\n]*"
           found "${listing}")
    string(REGEX MATCHALL "[^\n]*\tvmov(dqa|dqa32|dqa64|aps|apd)[ \t][^\n]*\\([^\n]*%[yz]mm[^\n]*"
           found_loads "${listing}")
    list(APPEND found ${found_loads})
    list(REMOVE_DUPLICATES found)
    list(LENGTH found count)
    message(STATUS "${file}: ${count} aligned moves of 32- or 64-byte vectors to or from memory")
    if(count GREATER 0)
        list(SUBLIST found 0 10 shown)
        list(JOIN shown "\n    " text)
        list(APPEND failures "${file}:\n    ${text}")
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "aligned vector moves to or from memory:\n  ${text}")
endif()
