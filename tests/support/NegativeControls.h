#pragma once
// The negative controls of the constant-time checks: code that is plainly
// not constant-time, run on secret data the way the checks run the library.
// A checker must report both, or its silence about the library proves
// nothing. Out of line, so that reports name them.

#include <cstddef>
#include <cstdint>

namespace kestrune::testing {

// A padding check that stops at the first wrong byte: branches on the data.
bool BranchyPaddingCheck(const std::uint8_t* data, std::size_t length);

// A sum of table entries indexed by the data: addresses that depend on it.
std::uint8_t TableLookups(const std::uint8_t* data, std::size_t length);

} // namespace kestrune::testing
