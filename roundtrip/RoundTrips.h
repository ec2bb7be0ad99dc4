#pragma once
// The module basTDEATests: the two Triple-DES round trips and the click handlers of the
// buttons that run them.

#include "ClickHandlers.h"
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

// Encrypts "Hello world!" with Triple-DES CBC on byte arrays, shows the
// ciphertext as hex, decrypts it and shows the text between brackets. The key
// and IV are the settings, read at the start of the run; a key that is not 24
// bytes or an IV that is not 8 ends the run with one error box before any
// cipher call. A failure that the library reports ends the run with one box
// naming the stage and the library's result. Errors are not trapped.
void RunBytesRoundTrip(RoundTripContext& context);

// The same round trip on hex texts. Every box has BoxFlags::Ok; a failed
// unpadding shows "Decryption failed" without a code. Errors are not trapped.
void RunHexRoundTrip(RoundTripContext& context);

// The click handlers of cmdDoBytesTest and cmdDoHexTest: each runs its round
// trip once, with one context, and returns; neither traps errors.
class RoundTripHandlers final : public ClickHandlers {
public:
    // context must outlive every press.
    explicit RoundTripHandlers(RoundTripContext& context) : context_(context) {}

    void cmdDoBytesTest_Click() override { RunBytesRoundTrip(context_); }
    void cmdDoHexTest_Click() override { RunHexRoundTrip(context_); }

private:
    RoundTripContext& context_;
};

} // namespace kestrune
