#pragma once
// Small conversions that make tests about texts easy to write and read.

#include "ReferenceHex.h"
#include "Text.h"

#include <string>
#include <string_view>

namespace kestrune::testing {

// An ASCII string as a text, one character per byte.
Text Ascii(std::string_view ascii);

// The raw bytes that an even-length hex string (either case) stands for.
using reference::RawFromHex;

// A text for failure messages: printable ASCII as it is, other characters as
// \uXXXX.
std::string Printable(const Text& text);

} // namespace kestrune::testing
