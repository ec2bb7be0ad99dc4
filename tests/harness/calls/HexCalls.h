#pragma once
// CNV_HexStrFromBytes and CNV_BytesFromHexStr: drawing a call, and checking
// the library's answer against the contract and the reference.

#include "Arguments.h"
#include "Library.h"

#include <string>

namespace kestrune::harness {

struct HexStrFromBytesCall {
    ByteString input;
    bool nullInput = false;
    std::int32_t inputLength = 0;
    OutputLayout output;
};

struct BytesFromHexStrCall {
    std::string hex;
    bool nullHex = false;
    OutputLayout output;
};

HexStrFromBytesCall DrawHexStrFromBytes(Choices& choices);
BytesFromHexStrCall DrawBytesFromHexStr(Choices& choices);

// "" when the library did what the contract demands, else a report.
std::string Check(Library& lib, const HexStrFromBytesCall& call);
std::string Check(Library& lib, const BytesFromHexStrCall& call);

} // namespace kestrune::harness
