#pragma once
// The report of an error that ends the program: an error box under the
// application's title, made before it is needed so that showing it asks the
// toolkit for as little as possible when memory has run short.

#include "Text.h"

namespace kestrune {

class LastReport {
public:
    virtual ~LastReport() = default;
    // Shows text and returns once the box is dismissed; throws if no box can
    // be shown.
    virtual void report(const Text& text) = 0;
};

} // namespace kestrune
