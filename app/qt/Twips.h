#pragma once
// The window is laid out in twips (1/1440 inch); Qt works in device-independent
// pixels of 1/96 inch and scales those itself on dense screens. This is the one
// place where one becomes the other.

#include "Form1Description.h"

#include <QRect>
#include <QSize>

namespace kestrune::twips {

// Twips per device-independent pixel: 1440 / 96.
inline constexpr int kPerPixel = 15;

// The nearest whole pixel to a length of twips (lengths are never negative).
constexpr int toPixels(int twips) { return (twips + kPerPixel / 2) / kPerPixel; }

constexpr QSize size(int width, int height) { return QSize(toPixels(width), toPixels(height)); }

constexpr QRect rect(const TwipsRect& place) {
    return QRect(toPixels(place.left), toPixels(place.top), toPixels(place.width), toPixels(place.height));
}

static_assert(toPixels(1440) == 96 && toPixels(15) == 1 && toPixels(30) == 2);
static_assert(toPixels(7) == 0 && toPixels(8) == 1 && toPixels(22) == 1 && toPixels(23) == 2);

} // namespace kestrune::twips
