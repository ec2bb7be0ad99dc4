#pragma once
// PAD_BytesBlock, PAD_UnpadBytes, PAD_HexBlock and PAD_UnpadHex: drawing a
// call, and checking the library's answer against the contract and the
// reference.

#include "Arguments.h"
#include "Library.h"

#include <string>

namespace kestrune::harness {

// PAD_BytesBlock or PAD_UnpadBytes.
struct BytesPaddingCall {
    bool unpad = false;
    ByteString input;
    bool nullInput = false;
    std::int32_t inputLength = 0;
    bool inPlace = false; // output is the input buffer (input bytes first)
    OutputLayout output;
    std::int32_t blockLength = 8;
    std::int32_t options = 0;
};

// PAD_HexBlock or PAD_UnpadHex.
struct HexPaddingCall {
    bool unpad = false;
    std::string hex;
    bool nullHex = false;
    bool inPlace = false; // unpad only: output is the input text
    OutputLayout output;
    std::int32_t blockLength = 8;
    std::int32_t options = 0;
};

BytesPaddingCall DrawPadBytesBlock(Choices& choices);
BytesPaddingCall DrawUnpadBytes(Choices& choices);
HexPaddingCall DrawPadHexBlock(Choices& choices);
HexPaddingCall DrawUnpadHex(Choices& choices);

// "" when the library did what the contract demands, else a report.
std::string Check(Library& lib, const BytesPaddingCall& call);
std::string Check(Library& lib, const HexPaddingCall& call);

} // namespace kestrune::harness
