#include "Win32MessageBoxes.h"

namespace kestrune::win32 {

// The flags pass to MessageBoxW as they are.
static_assert(BoxFlags::Ok == MB_OK && BoxFlags::IconError == MB_ICONERROR);

void Win32MessageBoxes::show(const Text& text, const std::optional<Text>& title, std::int32_t flags) {
    // char16_t and wchar_t are both UTF-16 units on Windows.
    const std::wstring wideText(text.begin(), text.end());
    const std::wstring wideTitle = title ? std::wstring(title->begin(), title->end()) : applicationTitle_;
    // The answer (always OK) is not read.
    MessageBoxW(owner_, wideText.c_str(), wideTitle.c_str(), static_cast<UINT>(flags));
}

} // namespace kestrune::win32
