// The DES tables of FIPS 46-3 and the forms of them that the serial round
// uses.
//
// The serial round keeps each half block in a rotated frame so that the six
// input bits of every S-box sit in the top six bits of a byte:
//   u = rotr(R, 1) ^ ku   holds the inputs of S1, S3, S5, S7 in its bytes,
//   t = rotr(R, 5) ^ kt   those of S2, S4, S6, S8.
// The key schedule writes its round keys in the same frames.
#ifndef TQVELMORA_DES_TABLES_H
#define TQVELMORA_DES_TABLES_H

#include <array>
#include <cstdint>

namespace tqv::des {

// Rounds per DES pass.
inline constexpr int kRounds = 16;

// The halves L and R are kept rotated right by kStateRotation, which makes
// them the frame of u; t is that state rotated right by kTFrameShift more.
inline constexpr int kStateRotation = 1;
inline constexpr int kTFrameShift = 4;

// Rotation (right) of R in the frame word that feeds S-box `box` (0-based):
// even boxes read u, odd boxes t.
constexpr int frame_rotation(int box) { return (box % 2 == 0) ? kStateRotation : kStateRotation + kTFrameShift; }

// Eight 256-entry tables: table 4*w + b, indexed by byte b (0 = least
// significant) of frame word w (0 = u, 1 = t), gives the round's output for
// that byte. The cipher indexes no table by secret data; these serve
// des_tables.cpp's compile-time checks of the forms it does use.
using SpTables = std::array<std::array<std::uint32_t, 256>, 8>;

// PC1 (FIPS 46-3): bit (55 - i) of C||D is key bit kPc1[i] (1 = most
// significant bit of the first key byte). Here rather than with the other
// tables so that the key schedule's loop over it unrolls into constant
// shifts.
inline constexpr std::array<std::uint8_t, 56> kPc1 = {
    57, 49, 41, 33, 25, 17, 9,  1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4};

// IP on the block and P on the 32 S-box outputs (FIPS 46-3), each entry the
// 1-based input bit that feeds the output bit (1 = most significant).
// clang-format off
inline constexpr std::array<std::uint8_t, 64> kIp = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

inline constexpr std::array<std::uint8_t, 32> kP = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// clang-format on

// Left rotations of C and D before each round.
inline constexpr std::array<std::uint8_t, kRounds> kShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// E (FIPS 46-3): E-bit e (0-based) is bit kE[e] of R (1 = most significant).
inline constexpr std::array<std::uint8_t, 48> kE = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

// PC2 (FIPS 46-3): subkey bit o (0-based) is bit kPc2[o] of C||D (1 = most
// significant bit of C).
inline constexpr std::array<std::uint8_t, 48> kPc2 = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                                      26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                                      51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// Where E-bit e (0-based) lands in its frame word: R's bit b (1 = most
// significant) is word bit 32 - b, then the frame rotates it right.
constexpr int frame_bit(int e) { return ((32 - kE[e] - frame_rotation(e / 6)) % 32 + 32) % 32; }

// The byte of its frame word that holds a box's six inputs (top six bits).
constexpr int frame_byte(int box) { return frame_bit(6 * box) / 8; }

// The round without memory look-ups by secret index: output bit j of box b
// is bit `six` of a 64-bit word, where six is the box's input. word[b][j] is
// that word rotated left by the bit's place in the round's output (the
// frame of the state), so that rotating it right by six brings the wanted
// bit to that place; bit[b][j] masks it there.
struct BitSelectTables {
    std::uint64_t word[8][4];
    std::uint32_t bit[8][4];
};
extern const BitSelectTables bit_select_tables;

// Where S-box output bit q (0-based, box q / 4, first output bit first)
// lands in the round's output, which is in the frame of the state: P takes
// standard bit i (1-based) of f from it, word bit 32 - i before the frame's
// rotation.
constexpr int round_output_place(int q) {
    for (int i = 0; i < 32; ++i)
        if (kP[i] == q + 1) return (31 - i - kStateRotation + 32) % 32;
    return -1;
}

} // namespace tqv::des

#endif
