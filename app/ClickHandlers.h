#pragma once
// What the buttons of Form1 run when they are pressed.

#include "basTDEATests.h"

#include <functional>

namespace kestrune {

struct ClickHandlers {
    std::function<void()> cmdDoBytesTest; // run once per press of "Do `Bytes' Test"
    std::function<void()> cmdDoHexTest;   // run once per press of "Do `Hex' Test"
};

// The program's handlers: the round-trip click handlers, run with context,
// which must outlive every press.
ClickHandlers RoundTripHandlers(RoundTripContext& context);

} // namespace kestrune
