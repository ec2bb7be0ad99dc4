#pragma once
// Runs a click handler so that no exception ever reaches the platform's
// event loop (Qt's, or the Win32 message loop).

#include "MessageBoxes.h"

#include <functional>

namespace kestrune {

// The exit status of the program after an unexpected error.
inline constexpr int kUnexpectedErrorStatus = 1;

// Ends the program with the given status.
using Terminate = std::function<void(int status)>;

// Ends the program with status, through the front end's own event loop
// (app/qt/TerminateApplication.cpp, app/win32/TerminateApplication.cpp).
void TerminateApplication(int status);

class ClickDispatch {
public:
    explicit ClickDispatch(MessageBoxes& boxes, Terminate terminate = TerminateApplication);

    // Runs handler once. If it raises LibraryUnavailable, shows the message in
    // one untitled error box and returns: the window stays usable and a later
    // press tries again. Any other exception is reported in an untitled error
    // box (which bears the application title), after which terminate is called
    // with kUnexpectedErrorStatus.
    void run(const std::function<void()>& handler) noexcept;

private:
    void reportUnexpected(const Text& text) noexcept;

    MessageBoxes& boxes_;
    Terminate terminate_;
};

} // namespace kestrune
