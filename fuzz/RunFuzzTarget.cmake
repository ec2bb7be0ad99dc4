# ctest's run of one fuzz target: a fresh working corpus, the seeds beside
# it, a fixed number of runs with a fixed seed; a finding fails the test and
# leaves its input under WORK/. A target whose instruction-set path this CPU
# cannot run stops before fuzzing and says so; ctest counts that as a skip.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
    COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=2048 -timeout=20 -print_final_stats=1
            -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(GLOB findings ${WORK}/crash-* ${WORK}/leak-* ${WORK}/timeout-* ${WORK}/oom-*)
    if(findings)
        message(FATAL_ERROR "${FUZZER} found a problem (exit ${result}); its input is in ${findings}")
    endif()
    message(FATAL_ERROR "${FUZZER} stopped before fuzzing (exit ${result})")
endif()
