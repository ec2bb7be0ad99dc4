#pragma once
// Drawing the arguments of library calls: ordinary values first, then the
// edges and the plainly wrong (negative or short capacities, bad digits,
// broken padding, unknown modes, null pointers).

#include "Choices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::harness {

using ByteString = std::vector<std::uint8_t>;

// An output buffer: its capacity, whether it is absent (null) and how many
// spare bytes follow the capacity (which the call must leave alone).
struct OutputLayout {
    std::int32_t capacity = 0;
    bool null = false;
    std::size_t spare = 0;
    std::uint8_t fill = 0;
};

// A capacity around `needed`: exact, larger, 0 (sizing), one short, short,
// or negative.
std::int32_t DrawCapacity(Choices& choices, std::int64_t needed);
// A whole output buffer around `needed`; a sizing call's output is
// sometimes null.
OutputLayout DrawOutput(Choices& choices, std::int64_t needed);
// A block length: mostly 8 or another valid one, sometimes out of 1..255.
std::int32_t DrawBlockLength(Choices& choices);
// Option flags: mostly 0.
std::int32_t DrawOptions(Choices& choices);
// A direction: -1, 0, or another value (which encrypts).
std::int32_t DrawDirection(Choices& choices);
// A mode text: "CBC" or "ECB" in any case, or junk.
std::string DrawMode(Choices& choices);

// Hex of `bytes` in upper, lower or mixed case, or spoiled: a non-hex
// character put in, a digit dropped, or junk text instead.
std::string DrawHexOf(Choices& choices, const ByteString& bytes, const char* what);
// PKCS #7 padded data for `blockLength` (8 where that is not valid), or data
// whose padding is broken in one of the ways that matter.
ByteString DrawPadded(Choices& choices, std::int32_t blockLength);
// A text without zero bytes, of any other bytes.
std::string DrawJunkText(Choices& choices, std::size_t maxLength, const char* what);
// Exactly `length` bytes (what the fuzzer gives, zero-extended).
ByteString DrawFixed(Choices& choices, std::size_t length, const char* what);

// Whether `mode` names CBC or ECB, as the library must read it.
bool IsCbc(const std::string& mode);
bool IsEcb(const std::string& mode);

} // namespace kestrune::harness
