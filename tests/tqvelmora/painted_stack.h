// What a call leaves on the stack below its caller: the stack there is
// painted with one byte value, the call made, and the painted bytes read
// back before anything else can write there. The painting, the reading and
// the reading of the stack pointer are instructions that use no stack, so
// x86-64 with GNU-style inline assembly only (kCanPaintStack).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel_table.h"

namespace tqvtest {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
inline constexpr bool kCanPaintStack = true;
#else
inline constexpr bool kCanPaintStack = false;
#endif

// How far below the caller the stack is painted: 64 KiB below the deepest
// that the chosen path's wipes reach (its table's figures, as the library
// was built: an instrumented build's wipe goes down a quarter of a
// megabyte), and never more than kPaintedBytesMost. footprint() says when a
// call came near the end of it.
inline constexpr std::size_t kPaintedBytesMost = tqv::cpu::kInstrumentedStackBytes + 64 * 1024;
std::size_t painted_bytes();

// The painted bytes after a call. Depth d is the byte d bytes below the
// caller's stack pointer (1 is right below it).
struct StackImage {
    std::uint8_t paint = 0;
    std::vector<std::uint8_t> bytes; // bytes[d - 1] is depth d

    std::uint8_t at(std::size_t depth) const { return bytes[depth - 1]; }
};

// Runs call(context) with the stack below painted with `paint`.
StackImage stack_after(std::uint8_t paint, void (*call)(void*), void* context);

// What two runs of the same call, on stacks painted with two different
// values, left: a byte that still holds its run's paint in both was not
// written, and one that holds zero in both was written with zero or wiped.
// Any other byte still holds what the call, or a frame of the call's
// chain, put there.
// The kept bytes are counted from `beyond` down (deeper than it).
struct Footprint {
    std::size_t deepest_written = 0; // the deepest byte either run changed
    std::size_t deepest_kept = 0;    // the deepest byte neither zero nor its run's paint in some run
    std::size_t kept_bytes = 0;      // how many such bytes lie deeper than `beyond`
    std::uint8_t deepest_kept_value = 0;
    bool near_the_end = false; // a run wrote within 4 KiB of the painted region's end
};
Footprint footprint(const StackImage& first, const StackImage& second, std::size_t beyond = 0);

// The same call made twice, on stacks painted with 0xa5 and with 0x5a.
Footprint footprint_of(void (*call)(void*), void* context, std::size_t beyond = 0);

} // namespace tqvtest
