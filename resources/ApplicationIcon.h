#pragma once
// The application icon embedded in the program.

#include <QIcon>

namespace kestrune {

// The icon of every window of the program: its 32x32 and 16x16 pictures.
QIcon applicationIcon();

} // namespace kestrune
