# Configures the project in a scratch folder with the given TestKeyHex and
# TestIvHex (-DSOURCE_DIR, -DBUILD_DIR, -DKEY, -DIV) and prints what the
# configure step said (on one line), for the test to match.
file(REMOVE_RECURSE "${BUILD_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD_DIR}" -G Ninja
            "-DTestKeyHex=${KEY}" "-DTestIvHex=${IV}"
            -DKESTRUNE_BUILD_APP=OFF -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF -DKESTRUNE_BUILD_FUZZ=OFF
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
file(REMOVE_RECURSE "${BUILD_DIR}")
# CMake wraps long messages; join the lines again so the test can match.
string(REGEX REPLACE "[ \n]+" " " output "${output}")
message("${output}")
if(result EQUAL 0)
    message("configure: accepted")
else()
    message("configure: refused")
endif()
