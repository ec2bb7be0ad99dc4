# tqv_discover_tests_on_every_path(target [ONCE filter]): registers the
# GoogleTest tests of `target`, whose main is cpu_path_main.cpp, once per
# instruction-set path of the library, each named "<path>/<test>". A run on a
# path that this CPU cannot run exits with 77, which ctest reports as
# skipped. The tests that `filter` names (GoogleTest's --gtest_filter form)
# exercise no kernel, so that every path would run the same code: they are
# registered once, under their own names, on the widest path.
# TQV_CPU_PATHS names the paths, narrowest first, for every test that runs
# once per path (the fuzz targets and the constant-time checks too), as the
# library's list of them has them (tqvelmora/CpuPaths.cmake).
include(GoogleTest)
include(${PROJECT_SOURCE_DIR}/tqvelmora/CpuPaths.cmake)
set(TQV_CPU_PATHS ${TQVELMORA_CPU_PATH_NAMES})

function(tqv_discover_tests_on_every_path target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ONCE" "")
    set(perPath "*")
    if(arg_ONCE)
        set(perPath "-${arg_ONCE}")
        gtest_discover_tests(${target}
            TEST_FILTER "${arg_ONCE}"
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS "path-independent")
    endif()
    foreach(path IN LISTS TQV_CPU_PATHS)
        gtest_discover_tests(${target}
            TEST_PREFIX "${path}/"
            TEST_FILTER "${perPath}"
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "TQV_TEST_CPU_PATH=${path}" SKIP_RETURN_CODE 77 LABELS "cpu-${path}")
    endforeach()
endfunction()
