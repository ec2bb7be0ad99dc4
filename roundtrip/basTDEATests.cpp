#include "basTDEATests.h"

namespace kestrune {

// The round trips themselves are still to come; until then a press does nothing.
void RunBytesRoundTrip(RoundTripContext&) {}
void RunHexRoundTrip(RoundTripContext&) {}

void cmdDoBytesTest_Click(RoundTripContext& context) { RunBytesRoundTrip(context); }
void cmdDoHexTest_Click(RoundTripContext& context) { RunHexRoundTrip(context); }

} // namespace kestrune
