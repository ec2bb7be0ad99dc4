#pragma once
// Form1 on Windows: the shared description (Form1Description.h) rendered as
// a top-level window with two push buttons at fixed places, each press
// delivered to the click dispatch.
//
// The window is no dialog, so the keys that a dialog box handles are handled
// here, as the program's message loop hands them over (PreTranslate): Tab and
// Shift+Tab move the focus between the buttons, and so do the arrow keys
// (Up and Left backwards); Enter presses the focused one, whose look is that
// of the default button; Space is the button's own. Esc and letters press
// nothing.

#include "ClickDispatch.h"
#include "Form1Description.h"

#include <windows.h>

#include <array>

namespace kestrune::win32 {

class Form1 {
public:
    // presses must outlive the window. Creates the window, hidden, at the
    // place the system chooses, with its client area sized at the window's
    // DPI.
    Form1(HINSTANCE instance, ClickDispatch& presses);
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    HWND Window() const { return window_; }

    // Shows the window and gives the keyboard focus to cmdDoBytesTest.
    void Show(int showCommand);

    // Handles msg if it is a key that moves the focus or presses a button of
    // this window; returns false for every other message.
    bool PreTranslate(const MSG& msg);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Sizes the client area, places the buttons and sets their font for the
    // window's current DPI.
    void SizeClientArea();
    void LayOut();
    bool IsButton(HWND window) const;
    void Press(int id);
    void FollowFocus(HWND button);

    ClickDispatch& presses_;
    HWND window_ = nullptr;
    std::array<HWND, kForm1.buttons.size()> buttons_{}; // in the description's order
    HWND focused_ = nullptr;                            // the button that had the focus last
    HFONT font_ = nullptr;
};

} // namespace kestrune::win32
