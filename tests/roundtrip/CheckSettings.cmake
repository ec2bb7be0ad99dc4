# Runs the settings check (-DMODULE=<KestruneSettingsCheck.cmake>) on the given
# TestKeyHex and TestIvHex (-DKEY, -DIV) as a script of its own and prints
# what it said (on one line), then whether it accepted them, for the test to
# match.
execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DTestKeyHex=${KEY}" "-DTestIvHex=${IV}" -P "${MODULE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
# CMake wraps long messages; join the lines again so the test can match.
string(REGEX REPLACE "[ \n]+" " " output "${output}")
message("${output}")
if(result EQUAL 0)
    message("settings: accepted")
else()
    message("settings: refused")
endif()
