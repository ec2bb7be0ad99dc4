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

#include "always_inline.h"
#include "des_key_schedule.h"
#include "des_sbox_values.h"
#include "des_tables.h"

namespace tqv::des::flags {
namespace {

using Bytes64 = std::array<std::uint8_t, 64>;

using sbox::sbox_value; // its index: the affine step puts byte 7 - i of the lane in bit i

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
constexpr int routed_output(int lane, int row) { return kP[kE[e_bit(lane, row)] - 1] - 1; }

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

// Flag byte r of lane m takes the looked-up byte of the box whose output
// it is: lane `box` of the look-ups of boxes 0..3, or of boxes 4..7 placed
// `high` bytes further on (their lanes 4..7 follow those of 0..3).
constexpr Bytes64 gather_control(int high) {
    Bytes64 c{};
    for (int lane = 0; lane < 8; ++lane)
        for (int row = 2; row < 8; ++row) {
            const int box = routed_output(lane, row) / 4;
            c[8 * lane + row] = static_cast<std::uint8_t>((box < 4 ? 0 : high) + 8 * box);
        }
    return c;
}

// The S-box tables, two boxes each: pair p holds box 2p in the low nibble
// of each entry and box 2p + 1 in the high one, indexed by the boxes' six
// inputs.
constexpr Bytes64 pair_table(int pair) {
    Bytes64 t{};
    for (int index = 0; index < 64; ++index)
        t[index] = static_cast<std::uint8_t>(sbox_value(2 * pair, index) | (sbox_value(2 * pair + 1, index) << 4));
    return t;
}

alignas(64) constexpr Bytes64 kPairTables[4] = {pair_table(0), pair_table(1), pair_table(2), pair_table(3)};
alignas(64) constexpr Bytes64 kExpand = expand_control();
alignas(64) constexpr Bytes64 kKeyControl = key_control();
alignas(64) constexpr Bytes64 kRoute = route_mask();
alignas(64) constexpr Bytes64 kCollapse = collapse_control();

// The 48 rounds on N independent blocks' halves, as flags: L0, R0 in, R16,
// L16 of the last pass out (the last round does not swap). The rounds'
// chain of dependent steps is what a block costs, so interleaved blocks
// fill each other's waits. F is a half block's flags; `ops` gives
//   ops.key_flags(k)      the flags of the subkey at k (des_tables.h),
//   ops.looked_up(x)      the S-box outputs of x = R ^ K, routed to the
//                         flag bytes they feed,
//   ops.xor_f(a, f)       a ^ f, f as looked_up gives it,
//   ops.xor_(a, b)        a ^ b.
template <int N, typename F, typename Ops>
TQV_ALWAYS_INLINE void rounds(F (&l)[N], F (&r)[N], const TdeaSchedule& schedule, const Ops& ops) {
    F x[N];
    const std::uint32_t* k = schedule.k;
    const F first = ops.key_flags(k);
    for (int b = 0; b < N; ++b) x[b] = ops.xor_(r[b], first);
#pragma GCC unroll 48
    for (int n = 0; n < 3 * kRounds; ++n, k += 2) {
        const bool last = n + 1 == 3 * kRounds;
        const F next_key = last ? first : ops.key_flags(k + 2);
        for (int b = 0; b < N; ++b) {
            const F f = ops.looked_up(x[b]);
            if (n % kRounds == kRounds - 1) {
                // The halves swap between passes, which undoes this round's
                // swap: L takes f, R stays the next round's input.
                l[b] = ops.xor_f(l[b], f);
                if (!last) x[b] = ops.xor_(r[b], next_key);
            } else {
                // L ^ K' does not wait for f: only one step follows it.
                x[b] = ops.xor_f(ops.xor_(l[b], next_key), f);
                const F next = ops.xor_f(l[b], f);
                l[b] = r[b];
                r[b] = next;
            }
        }
    }
}

} // namespace
} // namespace tqv::des::flags

#endif
