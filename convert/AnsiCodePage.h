#pragma once
// The system's ANSI code page, both ways.
//
// On Windows it is the system's own (CP_ACP), converted by the system
// (AnsiCodePageWin32.cpp), with no best-fit look-alikes: what the code page
// cannot hold becomes '?'.
//
// Elsewhere it is Windows-1252 (AnsiCodePage1252.cpp): bytes 0x00-0x7F and
// 0xA0-0xFF are the characters of the same value (ASCII and Latin-1);
// 0x80-0x9F hold the typographic characters of Windows-1252, and the five
// bytes that Windows-1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) stand
// for the C1 control characters of the same value, as Windows maps them.

#include "Text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

// The byte that stands for a character outside the code page.
inline constexpr char kUnmappableByte = '?';

// The single-byte form of `text`. Every character becomes one byte, and one
// that the code page lacks becomes '?'. A character is a Unicode code point:
// a well-formed surrogate pair (U+10000 and above) is one character and gives
// one '?', as does a lone surrogate. The result is therefore as long as the
// text in characters, which is its length in UTF-16 units unless it holds
// surrogate pairs. (On Windows, a double-byte ANSI code page such as 932
// takes two bytes for some characters, and with UTF-8 as the ANSI code page
// every character is kept, in one to four bytes.)
std::string SingleByteFromText(std::u16string_view text);

// The text of `length` single-byte characters at `bytes`; in a single-byte
// code page every byte maps to exactly one character, zero bytes included.
Text TextFromSingleByte(const unsigned char* bytes, std::size_t length);
Text TextFromSingleByte(std::string_view bytes);
Text TextFromSingleByte(const Bytes& bytes);

} // namespace kestrune
