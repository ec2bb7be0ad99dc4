#pragma once
// Form1 on Windows: a top-level window with two push buttons at fixed places
// in twips, each running its click handler through the click dispatch.
//
// The window is no dialog, so the keys that a dialog box handles are handled
// here, as the program's message loop hands them over (PreTranslate): Tab and
// Shift+Tab move the focus between the buttons, Enter presses the focused
// one, whose look is that of the default button; Space is the button's own.
// Esc and letters press nothing.

#include "ClickDispatch.h"
#include "ClickHandlers.h"

#include <windows.h>

namespace kestrune::win32 {

class Form1 {
public:
    // handlers run on the presses of the buttons, through dispatch; they must
    // outlive the window. Creates the window, hidden, at the place the
    // system chooses, with its client area sized at the window's DPI.
    Form1(HINSTANCE instance, ClickHandlers& handlers, ClickDispatch dispatch);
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
    void Press(int id);
    void FollowFocus(HWND button);

    ClickHandlers& handlers_;
    ClickDispatch dispatch_;
    HWND window_ = nullptr;
    HWND cmdDoBytesTest_ = nullptr;
    HWND cmdDoHexTest_ = nullptr;
    HWND focused_ = nullptr; // the button that had the focus last
    HFONT font_ = nullptr;
};

} // namespace kestrune::win32
