#include "ClickHandlers.h"

namespace kestrune {

ClickHandlers RoundTripHandlers(RoundTripContext& context) {
    return {[&context] { cmdDoBytesTest_Click(context); }, [&context] { cmdDoHexTest_Click(context); }};
}

} // namespace kestrune
