#pragma once
// The program's texts as the W functions of Win32 take them. A Text holds
// UTF-16 units, and so does a wchar_t on Windows: the units pass as they
// are. A UTF-8 text (the program's name, a system message) becomes a Text
// first, through TextFromUtf8.

#include "Text.h"

#include <string>
#include <string_view>

namespace kestrune::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds a UTF-16 unit on Windows");

inline std::wstring WideText(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

} // namespace kestrune::win32
