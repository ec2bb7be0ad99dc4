#pragma once
// The round trips' message boxes as Windows shows them: MessageBoxW with
// exactly the flags the round trip gives, owned by Form1 so that the window
// takes no input while a box is open.

#include "MessageBoxes.h"

#include <windows.h>

#include <string>

namespace kestrune::win32 {

class Win32MessageBoxes : public MessageBoxes {
public:
    // applicationTitle goes on a box that has no title of its own (MessageBoxW
    // would write "Error" there).
    explicit Win32MessageBoxes(std::wstring applicationTitle) : applicationTitle_(std::move(applicationTitle)) {}

    // The window that owns the boxes from now on; none until it exists.
    void SetOwner(HWND owner) { owner_ = owner; }

    void show(const Text& text, const std::optional<Text>& title, std::int32_t flags) override;

private:
    std::wstring applicationTitle_;
    HWND owner_ = nullptr;
};

} // namespace kestrune::win32
