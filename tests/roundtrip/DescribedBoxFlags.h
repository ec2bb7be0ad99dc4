#pragma once
// The flags of the boxes with the values that the program's description
// gives them, MB_OK = 0 and MB_ICONERROR = 16: the tests' expectations,
// written out apart from the program's own BoxFlags, under names of their
// own so that no macro of <windows.h> can stand in their way.

#include <cstdint>

namespace kestrune::testing {

inline constexpr std::int32_t kBoxOk = 0;         // MB_OK: an OK button, no icon
inline constexpr std::int32_t kBoxIconError = 16; // MB_ICONERROR: an OK button and the error icon

} // namespace kestrune::testing
