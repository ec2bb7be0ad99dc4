#pragma once
// The one way a press of a button of Form1 reaches its click handler: the
// front ends call press(), which runs the handler so that no exception ever
// reaches the platform's event loop (Qt's, or the Win32 message loop).

#include "ClickHandlers.h"
#include "Form1Description.h"
#include "LastReport.h"
#include "MessageBoxes.h"

#include <exception>
#include <functional>

namespace kestrune {

// The exit status of the program after an unexpected error.
inline constexpr int kUnexpectedErrorStatus = 1;

// Ends the program with the given status.
using Terminate = std::function<void(int status)>;

// Ends the program at once, running nothing more of it or of the toolkit.
void EndAtOnce(int status);

class ClickDispatch {
public:
    // handlers run on the presses; terminate ends the program through the
    // front end's event loop once the last report has been shown. The last
    // report is shown through boxes, as an untitled error box, or in
    // lastReport when one is given. All must outlive the dispatch.
    ClickDispatch(ClickHandlers& handlers, MessageBoxes& boxes, Terminate terminate, Terminate endAtOnce = EndAtOnce);
    ClickDispatch(ClickHandlers& handlers, MessageBoxes& boxes, LastReport& lastReport, Terminate terminate,
                  Terminate endAtOnce = EndAtOnce);

    // Runs the handler of button once. If it raises LibraryUnavailable, shows
    // the message in one untitled error box and returns: the window stays
    // usable and a later press tries again. Any other exception, and memory
    // running short during the press (see MemoryReserve.h) though the handler
    // got by, is reported on stderr and in the last report (UnexpectedErrorText),
    // after which terminate is called with kUnexpectedErrorStatus. When the
    // boxes have just failed, or the last report cannot be shown, no box is
    // asked for again: the report goes to stderr alone and endAtOnce is called
    // instead, so that nothing returns into a toolkit that failed.
    void press(Form1Button button) noexcept;

private:
    void reportUnexpected(const std::exception_ptr& error, bool boxesFailed) noexcept;

    ClickHandlers& handlers_;
    MessageBoxes& boxes_;
    LastReport* lastReport_;
    Terminate terminate_;
    Terminate endAtOnce_;
    // Made now: when they are needed, memory may have run out.
    Text fallbackText_;
    Text outOfMemoryText_;
};

} // namespace kestrune
