#pragma once
// Raised by the binding when the library file or one of its operations cannot
// be found. The message names the file or the operation and the loader's
// reason. Nothing is remembered, so a later call tries again.

#include <stdexcept>
#include <string>

namespace kestrune {

class LibraryUnavailable : public std::runtime_error {
public:
    explicit LibraryUnavailable(const std::string& message) : std::runtime_error(message) {}
};

} // namespace kestrune
