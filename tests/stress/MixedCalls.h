#pragma once
// A long run of calls of every kind, each drawn at random and checked
// against the contract and the references.

#include "Library.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::harness {

// The reports of the calls that went wrong (at most `maxReports`), each
// prefixed with the call's number.
std::vector<std::string> RunMixedCalls(Library& lib, std::uint64_t seed, int calls, std::size_t maxReports = 10);

} // namespace kestrune::harness
