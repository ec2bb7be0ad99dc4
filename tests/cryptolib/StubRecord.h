#pragma once
// The record that the stand-in library writes into an output buffer, and the
// same record built by a test from the arguments it passed.

#include "stub/StubTqVelmora.h"

#include <array>
#include <cstdio>
#include <string>

namespace kestrune::testing {

// An output buffer that the stand-in can always write its record into.
struct RecordBuffer {
    std::array<char, stub::kRecordCapacity> characters{};
    char* text() { return characters.data(); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(characters.data()); }
    std::string record() const { return std::string(characters.data()); }
};

// The record expected from `variant` ("complete" or "without-hexmode") for
// a call that the stand-in prints with `format`.
template <typename... Arguments>
std::string ExpectedRecord(const char* variant, const char* format, Arguments... arguments) {
    std::array<char, stub::kRecordCapacity> body{};
    std::snprintf(body.data(), body.size(), format, arguments...);
    return std::string(variant) + " " + body.data();
}

} // namespace kestrune::testing
