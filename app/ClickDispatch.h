#pragma once
// Runs a click handler so that no exception ever reaches the platform's
// event loop (Qt's, or the Win32 message loop).

#include "LastReport.h"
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

// Ends the program at once, running nothing more of it or of the toolkit.
void EndAtOnce(int status);

class ClickDispatch {
public:
    // The last report is shown through boxes, as an untitled error box.
    explicit ClickDispatch(MessageBoxes& boxes, Terminate terminate = TerminateApplication,
                           Terminate endAtOnce = EndAtOnce);
    // The last report is shown in lastReport, which must outlive the dispatch.
    ClickDispatch(MessageBoxes& boxes, LastReport& lastReport, Terminate terminate = TerminateApplication,
                  Terminate endAtOnce = EndAtOnce);

    // Runs handler once. If it raises LibraryUnavailable, shows the message in
    // one untitled error box and returns: the window stays usable and a later
    // press tries again. Any other exception, and memory running short during
    // the press (see MemoryReserve.h) though the handler got by, is reported
    // on stderr and in the last report, after which terminate is called with
    // kUnexpectedErrorStatus. When the boxes have just failed, or the last
    // report cannot be shown, no box is asked for again: the report goes to
    // stderr alone and endAtOnce is called instead, so that nothing returns
    // into a toolkit that failed.
    void run(const std::function<void()>& handler) noexcept;

private:
    void reportUnexpected(const Text& text, bool boxesFailed) noexcept;

    MessageBoxes& boxes_;
    LastReport* lastReport_;
    Terminate terminate_;
    Terminate endAtOnce_;
    Text fallbackText_; // made now: when it is needed, memory may have run out
};

} // namespace kestrune
