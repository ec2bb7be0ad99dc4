# The key and IV of the round trips: build settings, checked here and compiled
# into the program through a header that roundtrip/ generates. The program
# reads no file, environment variable or command line.
include(KestruneSettingsCheck)
set(TestKeyHex "${KESTRUNE_DEFAULT_TEST_KEY_HEX}" CACHE STRING
    "Triple-DES key of the round trips: 48 hex digits (24 bytes)")
set(TestIvHex "${KESTRUNE_DEFAULT_TEST_IV_HEX}" CACHE STRING
    "CBC initialisation vector of the round trips: 16 hex digits (8 bytes)")
kestrune_check_settings()
