#pragma once
// What start-up wires together on every platform: the library's binding, the
// settings compiled in, the round trips' click handlers and the click
// dispatch, over the boxes of the front end. Making it loads no library and
// reads no setting: that waits for the first press.

#include "BuiltInSettings.h"
#include "ClickDispatch.h"
#include "RoundTrips.h"
#include "TqVelmoraBinding.h"

namespace kestrune {

class Program {
public:
    // boxes (and lastReport) must outlive the program; terminate ends it
    // through the front end's event loop after an unexpected error.
    Program(MessageBoxes& boxes, Terminate terminate);
    Program(MessageBoxes& boxes, LastReport& lastReport, Terminate terminate);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Where the front end delivers the presses of Form1's buttons.
    ClickDispatch& presses() { return dispatch_; }

private:
    TqVelmoraBinding library_;
    BuiltInSettings settings_;
    RoundTripContext context_;
    RoundTripHandlers handlers_;
    ClickDispatch dispatch_;
};

} // namespace kestrune
