#pragma once
// The flags of the boxes under the names and values that the program's
// description gives them, MB_OK = 0 and MB_ICONERROR = 16: the tests'
// expectations, written out apart from the program's own BoxFlags. These are
// the names of macros of <windows.h>, so no test that includes it may
// include this.

#include <cstdint>

namespace kestrune::testing {

inline constexpr std::int32_t MB_OK = 0;         // an OK button, no icon
inline constexpr std::int32_t MB_ICONERROR = 16; // an OK button and the error icon

} // namespace kestrune::testing
