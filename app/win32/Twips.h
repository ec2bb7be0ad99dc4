#pragma once
// The window is laid out in twips (1/1440 inch); Windows works in physical
// pixels at the window's DPI, which changes when the window moves to a
// screen of another density. This is the one place where one becomes the other.

#include <windows.h>

namespace kestrune::win32::twips {

// The nearest whole pixel to a length of twips at `dpi` dots per inch.
inline int ToPixels(int twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), 1440); }

} // namespace kestrune::win32::twips
