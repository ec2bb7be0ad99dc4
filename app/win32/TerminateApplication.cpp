#include "ClickDispatch.h"

#include <windows.h>

namespace kestrune {

// Leaves the program's message loop with status, which wWinMain returns.
void TerminateApplication(int status) { PostQuitMessage(status); }

} // namespace kestrune
