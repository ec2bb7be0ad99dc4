#pragma once
// How the Qt program ends after an unexpected error (ClickDispatch's
// terminate).

namespace kestrune {

// Leaves the running Qt event loop with status, so that QApplication::exec()
// returns it; without a running loop, exits at once.
void LeaveEventLoop(int status);

} // namespace kestrune
