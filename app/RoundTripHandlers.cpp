#include "RoundTripHandlers.h"

namespace kestrune {

void RoundTripHandlers::cmdDoBytesTest_Click() { kestrune::cmdDoBytesTest_Click(context_); }

void RoundTripHandlers::cmdDoHexTest_Click() { kestrune::cmdDoHexTest_Click(context_); }

} // namespace kestrune
