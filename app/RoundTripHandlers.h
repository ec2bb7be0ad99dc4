#pragma once
// The program's click handlers: the round trips' own, run with one context.

#include "ClickHandlers.h"
#include "RoundTrips.h"

namespace kestrune {

class RoundTripHandlers : public ClickHandlers {
public:
    // context must outlive every press.
    explicit RoundTripHandlers(RoundTripContext& context) : context_(context) {}

    void cmdDoBytesTest_Click() override;
    void cmdDoHexTest_Click() override;

private:
    RoundTripContext& context_;
};

} // namespace kestrune
