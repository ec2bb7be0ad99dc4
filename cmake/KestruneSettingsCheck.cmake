# The key and IV settings of the round trips, TestKeyHex and TestIvHex: their
# defaults and their check. The build includes this (cmake/KestruneSettings.cmake);
# the tests run it as a script,
#   cmake -DTestKeyHex=<value> -DTestIvHex=<value> -P KestruneSettingsCheck.cmake
# which checks the two values given and fails as the configure step would.

set(KESTRUNE_DEFAULT_TEST_KEY_HEX "3A7C19E05B62D48F9E1A0C35B7D2846E5F09A1C3E82B7D64")
set(KESTRUNE_DEFAULT_TEST_IV_HEX "5B2E7A1D0C9F4E38")

# kestrune_check_hex_setting(name digits what): refuses the build unless the
# setting `name` is exactly `digits` hex digits (either case).
function(kestrune_check_hex_setting name digits what)
    set(value "${${name}}")
    string(LENGTH "${value}" length)
    if(NOT value MATCHES "^[0-9A-Fa-f]*$")
        message(FATAL_ERROR "The setting ${name} must be ${digits} hex digits (the ${what}), "
                            "but it holds a character that is not a hex digit.")
    elseif(NOT length EQUAL digits)
        message(FATAL_ERROR "The setting ${name} must be ${digits} hex digits (the ${what}), "
                            "but it has ${length}.")
    endif()
endfunction()

# kestrune_check_settings(): both settings, as the round trips need them.
function(kestrune_check_settings)
    kestrune_check_hex_setting(TestKeyHex 48 "24-byte Triple-DES key")
    kestrune_check_hex_setting(TestIvHex 16 "8-byte CBC IV")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    kestrune_check_settings()
endif()
