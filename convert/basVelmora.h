#pragma once
// basVelmora: conversions between texts, byte arrays and hex texts, and block
// padding of hex texts, built on the library's operations. Each wrapper shows
// nothing and passes no library code on; failure shows only in its result.

#include "Library.h"
#include "Text.h"

#include <cstdint>

namespace kestrune {

// Hex of all the bytes; the empty text on failure (any error is trapped).
Text HexFromBytes(Library& lib, const Bytes& bytes);
// Hex of the text's single-byte form; the empty text when empty or on failure.
Text HexFromText(Library& lib, const Text& text);
// The decoded bytes; no elements on failure. `hex` is refreshed from the
// copies handed to the library.
Bytes BytesFromHex(Library& lib, Text& hex);
// The text whose single-byte form `hex` encodes; the empty text on failure.
Text TextFromHex(Library& lib, Text hex);

// The padded hex text, or the empty text if the library reports failure.
Text PadHexToBlocks(Library& lib, Text hex, const std::int32_t& blockLength);
// The hex text without its padding, or the input (as the library left it) on
// failure. `hex` is refreshed from the library's input buffer.
Text UnpadHexBlocks(Library& lib, Text& hex, const std::int32_t& blockLength);

} // namespace kestrune
