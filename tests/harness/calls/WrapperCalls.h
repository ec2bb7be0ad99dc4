#pragma once
// The basVelmora conversions and padding wrappers over a real library:
// drawing a call, and checking its result against the references and the
// round-trip properties.

#include "Arguments.h"
#include "Library.h"
#include "Text.h"

#include <string>

namespace kestrune::harness {

struct WrapperCall {
    enum class Op { HexFromBytes, HexFromText, BytesFromHex, TextFromHex, PadHexToBlocks, UnpadHexBlocks, RoundTrip };
    Op op = Op::HexFromBytes;
    Bytes bytes;
    Text text; // the text, or the hex text
    std::int32_t blockLength = 8;
};

WrapperCall DrawWrapperCall(Choices& choices);

// "" when the wrapper gave what the references demand, else a report.
std::string Check(Library& lib, const WrapperCall& call);

} // namespace kestrune::harness
