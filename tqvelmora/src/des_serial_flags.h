// The flag form of a half block that the AVX-512 VBMI serial kernels use
// (cbc_encrypt_avx512_vbmi.cpp, ecb_serial_avx512_vbmi.cpp), and the
// public constants that go with it, worked out at compile time. Qword lane
// m of a half block's flags holds the six inputs of S-box m after E, one
// per byte (bytes 2..7, first input in byte 2), each input being the
// parity of its byte. Everything here has internal linkage, as the rule in
// cpu_paths.h asks of what those files define.
#ifndef TQVELMORA_DES_SERIAL_FLAGS_H
#define TQVELMORA_DES_SERIAL_FLAGS_H

#include <array>
#include <cstdint>

#include "des_tables.h"

namespace tqv::des::flags {
namespace {

using Bytes64 = std::array<std::uint8_t, 64>;

// The S-boxes, FIPS 46-3, rows of sixteen.
// clang-format off
constexpr std::uint8_t kSbox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,  15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,  1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,  3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,  4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,  13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,  6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,  2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};
// P (FIPS 46-3): output bit i (1-based) is S-output bit kPerm[i - 1].
constexpr std::uint8_t kPerm[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// clang-format on

// A box's index: bit 5 is its first input, bit 0 its sixth (the affine step
// puts byte 7 - i of the lane in bit i).
constexpr int sbox_value(int box, int index) {
    const int row = ((index >> 4) & 2) | (index & 1), col = (index >> 1) & 15;
    return kSbox[box][row * 16 + col];
}

constexpr int nibble_of(int box) { return box & 1; }

// Flag byte r (2..7) of lane m is E-bit 6m + r - 2 (0-based).
constexpr int e_bit(int lane, int row) { return 6 * lane + row - 2; }
constexpr std::uint64_t kFlagRows = 0xfcfcfcfcfcfcfcfcull;

// From a half block (standard bit 1 = bit 31 of the word) to its flags.
constexpr Bytes64 expand_control() {
    Bytes64 c{};
    for (int lane = 0; lane < 8; ++lane)
        for (int row = 2; row < 8; ++row) c[8 * lane + row] = static_cast<std::uint8_t>(32 - kE[e_bit(lane, row)]);
    return c;
}

// From a round's key word (u part low, t part high, see des_tables.h) to
// the flags of its subkey.
constexpr Bytes64 key_control() {
    Bytes64 c{};
    for (int lane = 0; lane < 8; ++lane)
        for (int row = 2; row < 8; ++row)
            c[8 * lane + row] = static_cast<std::uint8_t>(frame_bit(e_bit(lane, row)) + 32 * (lane % 2));
    return c;
}

// The S-output bit (0-based, box q / 4) that P and E route to flag byte
// `row` of lane m: the input E-bit e is f's bit kE[e], which P takes from
// S-output bit q.
constexpr int routed_output(int lane, int row) { return kPerm[kE[e_bit(lane, row)] - 1] - 1; }

// ... and keeps of it the one bit of that output: the flag is the byte's
// parity, wherever the bit sits. Bytes 0 and 1 keep nothing.
constexpr Bytes64 route_mask() {
    Bytes64 c{};
    for (int lane = 0; lane < 8; ++lane)
        for (int row = 2; row < 8; ++row) {
            const int q = routed_output(lane, row), box = q / 4;
            c[8 * lane + row] = static_cast<std::uint8_t>(1u << (4 * nibble_of(box) + 3 - q % 4));
        }
    return c;
}

// From flags back to the half block: bit j of the mask is standard bit
// 32 - j, read from a flag byte that holds it.
constexpr Bytes64 collapse_control() {
    Bytes64 c{};
    for (int j = 0; j < 32; ++j)
        for (int e = 0; e < 48; ++e)
            if (kE[e] == 32 - j) c[j] = static_cast<std::uint8_t>(8 * (e / 6) + e % 6 + 2);
    return c;
}

alignas(64) constexpr Bytes64 kExpand = expand_control();
alignas(64) constexpr Bytes64 kKeyControl = key_control();
alignas(64) constexpr Bytes64 kRoute = route_mask();
alignas(64) constexpr Bytes64 kCollapse = collapse_control();

} // namespace
} // namespace tqv::des::flags

#endif
