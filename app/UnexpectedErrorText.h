#pragma once
// What the user reads about an error that ends the program: plain sentences,
// never the name of a C++ type or a message of the C++ library.

#include "Text.h"

#include <exception>

namespace kestrune {

// "Kestrune ran out of memory." for a failed allocation; the error's own
// sentence for an error the program words for its user (an impossible
// library result); "An unexpected error ended Kestrune." for anything else,
// and for no error at all (a null error).
Text UnexpectedErrorText(const std::exception_ptr& error);

// Whether error is a failed allocation (std::bad_alloc, or a kind of it), for
// which the texts above say "ran out of memory".
bool IsOutOfMemory(const std::exception_ptr& error);

// What goes to stderr beside the box: the same, and for anything else also
// the error's own message, for whoever reads the program's output.
Text UnexpectedErrorDetail(const std::exception_ptr& error);

} // namespace kestrune
