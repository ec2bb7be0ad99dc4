#pragma once
// The module basVelmora: conversions between texts, byte arrays and hex
// texts, and block padding of hex texts, built on the library's operations.
// Each wrapper shows nothing and passes no library code on; failure shows
// only in its result.
//
// Outputs whose size the caller cannot know are asked for twice: a sizing call
// with capacity 0, then a filling call with a buffer of the size announced. A
// filling call that reports more than the room it was given raises
// ImpossibleLibraryResult.

#include "Library.h"
#include "Text.h"

#include <cstdint>

namespace kestrune {

// The hex of all the bytes, as the library writes it, or the empty text when
// `bytes` is empty (no library call), when either call returns 0 or less, or
// when any error is raised inside: this is the one wrapper that traps errors.
// If the filling call reports fewer characters than announced, only those are
// kept; more than its buffer gives the empty text too.
Text HexFromBytes(Library& lib, const Bytes& bytes);

// The hex of the text's single-byte form, or the empty text when `text` is
// empty (no library call) or either call returns 0 or less. Errors pass on,
// ImpossibleLibraryResult among them.
Text HexFromText(Library& lib, const Text& text);

// The bytes that `hex` encodes, or no elements when either call returns 0 or
// less; only the bytes the filling call reports are kept. An empty `hex` goes
// to the library like any other. After each call `hex` is replaced by the copy
// handed to the library, converted back (the same digits for a hex text).
// Errors pass on, ImpossibleLibraryResult among them.
Bytes BytesFromHex(Library& lib, Text& hex);

// The text whose single-byte form `hex` encodes, or the empty text when `hex`
// is empty (no library call) or BytesFromHex fails. Errors pass on.
Text TextFromHex(Library& lib, Text hex);

// `hex` padded to whole blocks of `blockLength` bytes: all n characters of the
// filling call's buffer, n being the sizing call's result; the empty text when
// either call returns 0 or less. The caller's text and block length are not
// changed. Errors pass on.
Text PadHexToBlocks(Library& lib, Text hex, const std::int32_t& blockLength);

// `hex` without its padding: the leftmost r characters of the output, r being
// the library's result (all of them if r exceeds its length, the empty text
// for r = 0). For a negative r, `hex` itself as the library left it. `hex` is
// replaced by the library's input buffer, converted back; the block length is
// not changed. Errors pass on.
Text UnpadHexBlocks(Library& lib, Text& hex, const std::int32_t& blockLength);

} // namespace kestrune
