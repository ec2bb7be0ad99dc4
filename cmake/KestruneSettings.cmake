# The key and IV of the round trips: build settings, checked here and compiled
# into the program through a header that roundtrip/ generates. The program reads no file,
# environment variable or command line.
set(TestKeyHex "3A7C19E05B62D48F9E1A0C35B7D2846E5F09A1C3E82B7D64" CACHE STRING
    "Triple-DES key of the round trips: 48 hex digits (24 bytes)")
set(TestIvHex "5B2E7A1D0C9F4E38" CACHE STRING
    "CBC initialisation vector of the round trips: 16 hex digits (8 bytes)")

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

kestrune_check_hex_setting(TestKeyHex 48 "24-byte Triple-DES key")
kestrune_check_hex_setting(TestIvHex 16 "8-byte CBC IV")

