#pragma once
// basTDEATests: the two Triple-DES round trips and the click handlers of the
// buttons that run them.

#include "Library.h"
#include "MessageBoxes.h"
#include "Settings.h"

namespace kestrune {

// What a round trip works with: the library, its settings and the user.
struct RoundTripContext {
    Library& library;
    const Settings& settings;
    MessageBoxes& boxes;
};

void RunBytesRoundTrip(RoundTripContext& context);
void RunHexRoundTrip(RoundTripContext& context);

// Click handlers of cmdDoBytesTest and cmdDoHexTest: each runs its round trip
// once and returns; neither traps errors.
void cmdDoBytesTest_Click(RoundTripContext& context);
void cmdDoHexTest_Click(RoundTripContext& context);

} // namespace kestrune
