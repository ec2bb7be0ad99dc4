#pragma once
// What the stand-in library (StubTqVelmora.cpp) returns, shared with the tests
// that check it. The values sit at the edges of the 32-bit range and on both
// sides of zero, so a result that is cut, widened or sign-flipped shows.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stub {

// Callers give output buffers of at least this many bytes.
inline constexpr std::size_t kRecordCapacity = 512;

// What any operation returns when its output is null (as is the absent
// output of a sizing call), having written nothing.
inline constexpr std::int32_t kResultForNullOutput = 424242;

// What the operation of this name returns after writing its record.
constexpr std::int32_t ResultOf(std::string_view operation) {
    if (operation == "CNV_HexStrFromBytes") return 2147483647;
    if (operation == "CNV_BytesFromHexStr") return -2147483647 - 1;
    if (operation == "PAD_BytesBlock") return 16;
    if (operation == "PAD_UnpadBytes") return -8;
    if (operation == "PAD_HexBlock") return 305419896;
    if (operation == "PAD_UnpadHex") return 0;
    if (operation == "TDEA_BytesMode") return -1;
    if (operation == "TDEA_HexMode") return -11;
    return 1000003; // an operation not named above
}

} // namespace stub
