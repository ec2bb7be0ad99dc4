// The standard's own tables (FIPS 46-3, appendix 1 and the key schedule; the
// S-boxes are in des_sbox_values.h), and the round's lookup tables computed
// from them at compile time.
#include "des_tables.h"
#include "des_permutations.h"
#include "des_sbox_values.h"

namespace tqv::des {
namespace {

using Table64 = std::array<std::uint8_t, 64>;

// clang-format off

constexpr Table64 kFp = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// clang-format on

// Every table above is a selection without repeats from its input: a slip in
// a transcribed entry fails the build here (des_sbox_values.h checks the
// S-boxes).
template <std::size_t N>
constexpr bool picks_distinct(const std::array<std::uint8_t, N>& t, int inputBits) {
    std::array<bool, 65> seen{};
    for (auto v : t) {
        if (v < 1 || v > inputBits || seen[v]) return false;
        seen[v] = true;
    }
    return true;
}
static_assert(picks_distinct(kIp, 64) && picks_distinct(kFp, 64));
static_assert(picks_distinct(kP, 32) && picks_distinct(kPc1, 64));
static_assert(picks_distinct(kPc2, 56));

// The 64-bit block as the standard numbers it: bit 1 is the most significant.
constexpr std::uint64_t permute64(std::uint64_t x, const Table64& t) {
    std::uint64_t out = 0;
    for (int i = 0; i < 64; ++i) out |= ((x >> (64 - t[i])) & 1u) << (63 - i);
    return out;
}

// IP and FP are bit permutations, so agreeing on every single-bit block
// proves that the swap networks of des_permutations.h are exactly them.
constexpr bool swap_networks_match_tables() {
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t x = std::uint64_t{1} << i;
        std::uint32_t l = static_cast<std::uint32_t>(x >> 32), r = static_cast<std::uint32_t>(x);
        initial_permutation(l, r);
        if (((std::uint64_t{l} << 32) | r) != permute64(x, kIp)) return false;
        l = static_cast<std::uint32_t>(x >> 32), r = static_cast<std::uint32_t>(x);
        final_permutation(l, r);
        if (((std::uint64_t{l} << 32) | r) != permute64(x, kFp)) return false;
        if (permute64(permute64(x, kIp), kFp) != x) return false;
    }
    return true;
}
static_assert(swap_networks_match_tables());

constexpr std::uint32_t rotr32(std::uint32_t x, int n) {
    n &= 31;
    return n == 0 ? x : (x >> n) | (x << (32 - n));
}

// The whole point of the frames: each box's inputs fill the top six bits of
// one byte, first input bit highest, and the four boxes of a frame use four
// different bytes.
constexpr bool frames_align_boxes() {
    unsigned usedBytes = 0;
    for (int box = 0; box < 8; ++box) {
        for (int k = 0; k < 6; ++k)
            if (frame_bit(6 * box + k) != 8 * frame_byte(box) + 7 - k) return false;
        usedBytes |= 1u << ((box % 2) * 4 + frame_byte(box));
    }
    return usedBytes == 0xffu;
}
static_assert(frames_align_boxes());

constexpr std::uint32_t permute_p(std::uint32_t x) {
    std::uint32_t out = 0;
    for (int i = 0; i < 32; ++i) out |= ((x >> (32 - kP[i])) & 1u) << (31 - i);
    return out;
}

constexpr SpTables make_sp_tables() {
    SpTables t{};
    for (int box = 0; box < 8; ++box) {
        auto& table = t[(box % 2) * 4 + frame_byte(box)];
        for (int b = 0; b < 256; ++b) {
            const int six = b >> 2; // the two low bits belong to no input of this box
            const int row = ((six >> 4) & 2) | (six & 1);
            const int col = (six >> 1) & 15;
            const std::uint32_t sOut = std::uint32_t{sbox::kSbox[box][row * 16 + col]} << (28 - 4 * box);
            // The output XORs into L, which becomes the next R: same frame as R.
            table[b] = rotr32(permute_p(sOut), kStateRotation);
        }
    }
    return t;
}

// For each box and output bit j, the 64 values of that bit over the six
// inputs (as the frame byte's top six bits hold them), rotated left by the
// bit's place in the round's output.
constexpr BitSelectTables make_bit_select_tables() {
    BitSelectTables t{};
    for (int box = 0; box < 8; ++box) {
        for (int j = 0; j < 4; ++j) {
            // The place of output bit j: the only bit that output value 1 << j sets.
            int place = -1;
            std::uint64_t word = 0;
            for (int six = 0; six < 64; ++six) {
                const int row = ((six >> 4) & 2) | (six & 1);
                const int col = (six >> 1) & 15;
                if ((sbox::kSbox[box][row * 16 + col] >> j) & 1) word |= std::uint64_t{1} << six;
            }
            const std::uint32_t single = rotr32(permute_p(std::uint32_t{1u << j} << (28 - 4 * box)), kStateRotation);
            for (int b = 0; b < 32; ++b)
                if (single == (1u << b)) place = b;
            t.word[box][j] = place == 0 ? word : (word << place) | (word >> (64 - place));
            t.bit[box][j] = std::uint32_t{1} << place;
        }
    }
    return t;
}

} // namespace

constinit const BitSelectTables bit_select_tables = make_bit_select_tables();

namespace {

// The bit selects give the round's tables exactly, for every box and input.
constexpr bool bit_selects_match_tables() {
    const SpTables sp = make_sp_tables();
    const BitSelectTables bits = make_bit_select_tables();
    for (int box = 0; box < 8; ++box)
        for (int six = 0; six < 64; ++six) {
            std::uint32_t out = 0;
            for (int j = 0; j < 4; ++j) {
                const std::uint64_t w = bits.word[box][j];
                const std::uint64_t turned = six == 0 ? w : (w >> six) | (w << (64 - six));
                out |= static_cast<std::uint32_t>(turned) & bits.bit[box][j];
            }
            if (out != sp[(box % 2) * 4 + frame_byte(box)][six << 2]) return false;
        }
    return true;
}
static_assert(bit_selects_match_tables());

// The kernels that place the output bits themselves agree with those
// tables on where each bit goes.
constexpr bool output_places_match_tables() {
    const BitSelectTables bits = make_bit_select_tables();
    for (int box = 0; box < 8; ++box)
        for (int j = 0; j < 4; ++j)
            if (bits.bit[box][j] != std::uint32_t{1} << round_output_place(4 * box + 3 - j)) return false;
    return true;
}
static_assert(output_places_match_tables());

} // namespace

} // namespace tqv::des
