#pragma once
// What the buttons of Form1 run when they are pressed: one handler per
// button. Both are pure virtual, so a set of handlers that leaves one out
// does not build.

namespace kestrune {

class ClickHandlers {
public:
    virtual ~ClickHandlers() = default;
    virtual void cmdDoBytesTest_Click() = 0; // once per press of "Do `Bytes' Test"
    virtual void cmdDoHexTest_Click() = 0;   // once per press of "Do `Hex' Test"
};

} // namespace kestrune
