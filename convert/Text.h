#pragma once
// The text model: texts are strings of 16-bit characters, byte arrays are
// indexed from 0 (an array with no elements is the empty vector).

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

using Text = std::u16string;
using Bytes = std::vector<std::uint8_t>;

} // namespace kestrune
