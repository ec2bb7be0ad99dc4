#pragma once
// Messages of the program's own and of the system (error texts, loader
// reasons) are UTF-8; the boxes show UTF-16 texts.

#include "Text.h"

#include <string_view>

namespace kestrune {

// The text of the UTF-8 `bytes`; a byte that begins no well-formed sequence
// becomes U+FFFD.
Text TextFromUtf8(std::string_view bytes);

} // namespace kestrune
