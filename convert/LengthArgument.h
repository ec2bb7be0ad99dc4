#pragma once
// Lengths cross into the library as signed 32-bit integers.

#include "ImpossibleLibraryResult.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace kestrune {

// `size` as a library length argument; a size that does not fit raises
// std::length_error rather than passing a wrapped-around length.
inline std::int32_t LengthArgument(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("tqVelmora: a length does not fit in 32 bits");
    }
    return static_cast<std::int32_t>(size);
}

// The number of leading elements worth keeping when a call reports `count`
// for a buffer of `size`: never more than the buffer, never less than none.
inline std::size_t KeptCount(std::int32_t count, std::size_t size) {
    if (count <= 0) {
        return 0;
    }
    return static_cast<std::size_t>(count) < size ? static_cast<std::size_t>(count) : size;
}

// The count of a filling call that was given `capacity` units of room, 0
// for a failure (0 or less); a count beyond the room raises
// ImpossibleLibraryResult.
inline std::size_t FilledCount(const char* operation, std::int32_t count, std::size_t capacity, const char* unit) {
    if (count <= 0) {
        return 0;
    }
    if (static_cast<std::size_t>(count) > capacity) {
        throw ImpossibleLibraryResult(operation, count, capacity, unit);
    }
    return static_cast<std::size_t>(count);
}

} // namespace kestrune
