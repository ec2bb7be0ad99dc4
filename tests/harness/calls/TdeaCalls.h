#pragma once
// TDEA_BytesMode and TDEA_HexMode: drawing a call, and checking the
// library's answer against the contract and OpenSSL.

#include "Arguments.h"
#include "Library.h"

#include <string>

namespace kestrune::harness {

struct TdeaBytesCall {
    ByteString data;
    bool nullInput = false;
    std::int32_t length = 0;
    ByteString key; // 24 bytes
    bool nullKey = false;
    ByteString iv; // 8 bytes
    bool nullIv = false;
    std::string mode = "CBC";
    bool nullMode = false;
    std::int32_t direction = -1;
    bool inPlace = false;
    bool nullOutput = false;
    std::size_t spare = 0; // bytes after the output's `length`
};

struct TdeaHexCall {
    std::string hex;
    bool nullHex = false;
    std::string keyHex;
    bool nullKey = false;
    std::string ivHex;
    bool nullIv = false;
    std::string mode = "CBC";
    bool nullMode = false;
    std::int32_t direction = -1;
    bool inPlace = false;
    bool nullOutput = false;
    std::size_t outputLength = 0; // blanks in the output text
};

TdeaBytesCall DrawTdeaBytes(Choices& choices);
TdeaHexCall DrawTdeaHex(Choices& choices);

// "" when the library did what the contract demands, else a report.
std::string Check(Library& lib, const TdeaBytesCall& call);
std::string Check(Library& lib, const TdeaHexCall& call);

} // namespace kestrune::harness
