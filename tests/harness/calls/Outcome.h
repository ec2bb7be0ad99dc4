#pragma once
// What the contract in tqVelmora.h demands of one call, and the checks of a
// result and of a buffer against it.

#include "Arguments.h"
#include "HeapBlock.h"
#include "Quoting.h"

#include <cstdint>
#include <string>

namespace kestrune::harness {

// The set of failure codes a call may return: where a call breaks several
// rules at once the contract does not say which code wins, so each broken
// rule adds its code. An empty set means the call must succeed with `result`.
struct Outcome {
    std::uint32_t failures = 0;
    std::int32_t result = 0;

    void Fail(std::int32_t code) { failures |= 1u << -code; }
    bool Succeeds() const { return failures == 0; }
};

// "" when `actual` is what the outcome allows, else a description.
std::string CheckResult(std::int32_t actual, const Outcome& outcome);

// "" when the block holds `expected`, else where it differs.
std::string CheckImage(const char* name, const HeapBlock& block, const Image& expected);

// `image` with `written` copied over its start (clipped to its size).
Image Overwritten(Image image, const std::string& written);
Image Overwritten(Image image, const Image& written);

// Readable forms for failure reports (Quote: Quoting.h).
using testing::Quote;
std::string HexOf(const Image& bytes);

// The image of an output buffer before the call: `capacity` bytes of the
// fill (a text gets its terminating zero after them), then the spare bytes.
// A sizing call's output is a one-byte scratch value (or empty text) of 0.
Image OutputImage(const OutputLayout& layout, bool text);

// "capacity 5 (+8 spare)", "null".
std::string DescribeOutput(const OutputLayout& layout);

} // namespace kestrune::harness
