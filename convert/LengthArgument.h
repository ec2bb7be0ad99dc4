#pragma once
// Lengths cross into the library as signed 32-bit integers.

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

} // namespace kestrune
