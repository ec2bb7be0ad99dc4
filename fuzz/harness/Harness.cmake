# The harness shared by the fuzz targets and the stress test: argument
# drawing, the contract's expected outcomes and the plain references (hex,
# PKCS #7 padding, and OpenSSL's Triple-DES). Included wherever it is needed;
# it is defined once.
if(TARGET kestrune_fuzz_harness)
    return()
endif()
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
set(_harness ${CMAKE_CURRENT_LIST_DIR})
set(_reference ${CMAKE_CURRENT_LIST_DIR}/../reference)
add_library(kestrune_fuzz_harness STATIC
    ${_harness}/Arguments.cpp
    ${_harness}/Outcome.cpp
    ${_harness}/HexCalls.cpp
    ${_harness}/PaddingCalls.cpp
    ${_harness}/TdeaCalls.cpp
    ${_harness}/WrapperCalls.cpp
    ${_reference}/ReferenceTdea.cpp)
kestrune_warnings(kestrune_fuzz_harness)
target_include_directories(kestrune_fuzz_harness PUBLIC ${_harness} ${_reference})
target_link_libraries(kestrune_fuzz_harness PUBLIC kestrune_convert tqVelmora_headers OpenSSL::Crypto)
