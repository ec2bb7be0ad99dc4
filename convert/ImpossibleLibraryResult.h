#pragma once
// A result that the library's contract rules out: a filling call that
// reports more bytes or characters than the room it was given. The library
// may then have written past the buffer, so nothing it gave is used and the
// error passes up to the one box that reports it.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrune {

class ImpossibleLibraryResult : public std::runtime_error {
public:
    // operation: the library operation; reported: its result; capacity: the
    // room it was given, in `unit`s ("bytes", "characters").
    ImpossibleLibraryResult(const char* operation, std::int32_t reported, std::size_t capacity, const char* unit)
        : std::runtime_error("The library tqVelmora gave an impossible result: " + std::string(operation) +
                             " reported " + std::to_string(reported) + " " + unit + " written into room for " +
                             std::to_string(capacity) + ".") {}
};

} // namespace kestrune
