# The test tools that several suites share, in one home and defined once:
#   reference/  the plain references (hex, which is also the tests' one hex
#               helper, and PKCS #7 padding) and OpenSSL's Triple-DES
#   vectors/    the one reader of the vector files in tests/data
#   calls/      the harness of random library calls that the fuzz targets and
#               the stress run share: argument drawing and expected outcomes
#   x11/        the Python harness that drives the real program on Xvfb
#   DefaultSettings.h, generated: the default key and IV
# Included wherever they are needed.
if(TARGET kestrune_test_references)
    return()
endif()
set(_harness ${CMAKE_CURRENT_LIST_DIR})

add_library(kestrune_test_references INTERFACE)
target_include_directories(kestrune_test_references INTERFACE ${_harness}/reference)

set(_defaults ${PROJECT_BINARY_DIR}/generated/test-defaults)
configure_file(${_harness}/DefaultSettings.h.in ${_defaults}/DefaultSettings.h @ONLY)
add_library(kestrune_test_defaults INTERFACE)
target_include_directories(kestrune_test_defaults INTERFACE ${_defaults})

add_library(kestrune_vector_files STATIC ${_harness}/vectors/VectorFiles.cpp ${_harness}/vectors/VectorFiles.h)
kestrune_warnings(kestrune_vector_files)
target_include_directories(kestrune_vector_files PUBLIC ${_harness}/vectors)
target_link_libraries(kestrune_vector_files PUBLIC kestrune_test_references PRIVATE tqVelmora_headers)

# Debian has no Windows build of OpenSSL: the Windows build goes without
# the Triple-DES reference and the call harness built on it.
if(WIN32)
    return()
endif()
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
add_library(kestrune_fuzz_harness STATIC
    ${_harness}/calls/Arguments.cpp
    ${_harness}/calls/Outcome.cpp
    ${_harness}/calls/HexCalls.cpp
    ${_harness}/calls/PaddingCalls.cpp
    ${_harness}/calls/TdeaCalls.cpp
    ${_harness}/calls/WrapperCalls.cpp
    ${_harness}/reference/ReferenceTdea.cpp)
kestrune_warnings(kestrune_fuzz_harness)
target_include_directories(kestrune_fuzz_harness PUBLIC ${_harness}/calls)
target_link_libraries(kestrune_fuzz_harness PUBLIC kestrune_test_references kestrune_test_support kestrune_convert
                      tqVelmora_headers OpenSSL::Crypto)
