#pragma once
// A text argument as a failure message or a call's description shows it.

#include <string>

namespace kestrune::testing {

// `text` in double quotes, every byte that is not printable ASCII, and the
// quote and the backslash, as \xHH; a null pointer as null.
std::string Quote(const std::string& text);
std::string Quote(const char* text);

} // namespace kestrune::testing
