#include "NegativeControls.h"

namespace kestrune::testing {

__attribute__((noinline)) bool BranchyPaddingCheck(const std::uint8_t* data, std::size_t length) {
    const std::uint8_t count = data[length - 1];
    for (std::size_t i = 0; i < count && i < length; ++i)
        if (data[length - 1 - i] != count) return false;
    return true;
}

__attribute__((noinline)) std::uint8_t TableLookups(const std::uint8_t* data, std::size_t length) {
    static std::uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i * 5 + 3);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + table[data[i]]);
    return sum;
}

} // namespace kestrune::testing
