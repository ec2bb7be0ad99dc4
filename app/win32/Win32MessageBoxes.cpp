#include "Win32MessageBoxes.h"

#include "WideText.h"

namespace kestrune::win32 {

// The flags pass to MessageBoxW as they are.
static_assert(BoxFlags::Ok == MB_OK && BoxFlags::IconError == MB_ICONERROR);

void Win32MessageBoxes::show(const Text& text, const std::optional<Text>& title, std::int32_t flags) {
    const std::wstring wideText = WideText(text);
    const std::wstring wideTitle = title ? WideText(*title) : applicationTitle_;
    // The answer (always OK) is not read.
    MessageBoxW(owner_, wideText.c_str(), wideTitle.c_str(), static_cast<UINT>(flags));
}

} // namespace kestrune::win32
