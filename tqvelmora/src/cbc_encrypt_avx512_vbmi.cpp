// One Triple-DES block at a time with AVX-512 VBMI and GFNI, every look-up
// in registers. A half block lives as "flags" in two 256-bit registers, one
// for S-boxes 0..3 and one for 4..7: qword lane m holds the six inputs of
// its box after E, one per byte (bytes 2..7, first input in byte 2), each
// input being the parity of its byte, so that E is folded into the state
// and a round is
//   1. pack each lane's six flags into the box's index (vgf2p8affineqb,
//      which sums each byte's bits),
//   2. look the boxes up, two per 64-byte table of nibbles (vpermi2b), and
//      keep each lane's own (vpblendd),
//   3. bring to each flag byte the looked-up byte that holds its input
//      (vpermi2b),
//   4. keep that one bit and XOR L and the next subkey in (vpternlogq):
//      the kept bit sits anywhere in the byte, which the parity ignores,
//      so P and E need no bit shifts,
// none of which reads memory by a secret index. The 256-bit forms of the
// permutes take a cycle less than the 512-bit ones on Zen 4, which pays
// for the blend.
#include "des_serial.h"

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "des_serial_core.h"
#include "des_tables.h"
#include "register_ops.h"

namespace tqv::des {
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

// Table pair p holds boxes 2p (low nibble) and 2p + 1 (high nibble).
constexpr int nibble_of(int box) { return box & 1; }

constexpr Bytes64 nibble_table(int pair) {
    Bytes64 t{};
    for (int index = 0; index < 64; ++index)
        t[index] = static_cast<std::uint8_t>(sbox_value(2 * pair, index) | (sbox_value(2 * pair + 1, index) << 4));
    return t;
}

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

// Flag byte r of lane m takes the looked-up byte of the box whose output
// it is (lane `box` of the look-ups of boxes 0..3 and 4..7, one after the
// other).
constexpr Bytes64 gather_control() {
    Bytes64 c{};
    for (int lane = 0; lane < 8; ++lane)
        for (int row = 2; row < 8; ++row) {
            const int box = routed_output(lane, row) / 4;
            c[8 * lane + row] = static_cast<std::uint8_t>(8 * box);
        }
    return c;
}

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

alignas(64) constexpr Bytes64 kTable[4] = {nibble_table(0), nibble_table(1), nibble_table(2), nibble_table(3)};
alignas(64) constexpr Bytes64 kExpand = expand_control();
alignas(64) constexpr Bytes64 kKeyControl = key_control();
alignas(64) constexpr Bytes64 kGather = gather_control();
alignas(64) constexpr Bytes64 kRoute = route_mask();
alignas(64) constexpr Bytes64 kCollapse = collapse_control();

// Bytes 0..31 of a 64-byte constant (boxes 0..3) or 32..63 (boxes 4..7).
TQV_ALWAYS_INLINE __m256i load(const Bytes64& b, int half) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.data() + 32 * half));
}

constexpr __mmask32 kFlagRows32 = static_cast<__mmask32>(kFlagRows);

// A half block's flags: boxes 0..3 in a, 4..7 in b.
struct Flags {
    __m256i a, b;
};

TQV_ALWAYS_INLINE Flags operator^(Flags x, Flags y) { return {_mm256_xor_si256(x.a, y.a), _mm256_xor_si256(x.b, y.b)}; }

// The constants the rounds keep in registers.
struct Constants {
    __m256i table[4][2], keyControl[2], gather[2], route[2], byteSum, bit0;
};

TQV_ALWAYS_INLINE Constants constants() {
    Constants c;
    for (int p = 0; p < 4; ++p)
        for (int h = 0; h < 2; ++h) c.table[p][h] = load(kTable[p], h);
    for (int h = 0; h < 2; ++h) {
        c.keyControl[h] = load(kKeyControl, h);
        c.gather[h] = load(kGather, h);
        c.route[h] = load(kRoute, h);
    }
    c.byteSum = _mm256_set1_epi8(-1);
    c.bit0 = _mm256_set1_epi8(1);
    return c;
}

// The flags of round n's subkey, each in bit 0 of its byte alone (the
// bit-field select brings the bits above it along).
TQV_ALWAYS_INLINE Flags key_flags(const Constants& c, const std::uint32_t* k) {
    const std::uint64_t word = k[0] | (std::uint64_t{k[1]} << 32);
    const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(word));
    const auto pick = [](__m256i control, __m256i key, __m256i bit0) {
        return _mm256_and_si256(_mm256_maskz_multishift_epi64_epi8(kFlagRows32, control, key), bit0);
    };
    return {ct::in_registers(pick, c.keyControl[0], bits, c.bit0),
            ct::in_registers(pick, c.keyControl[1], bits, c.bit0)};
}

// The S-box outputs of the flags x = R ^ K, each flag byte given the
// looked-up byte that holds the bit f routes to it (steps 1 to 3).
TQV_ALWAYS_INLINE Flags looked_up(const Constants& c, Flags x) {
    const auto pack = [](__m256i sum, __m256i flags) { return _mm256_gf2p8affine_epi64_epi8(sum, flags, 0); };
    const __m256i ia = ct::in_registers(pack, c.byteSum, x.a), ib = ct::in_registers(pack, c.byteSum, x.b);
    // Lanes 0, 1 of each half from the first table pair, 2, 3 from the second.
    const __m256i ra = _mm256_blend_epi32(_mm256_permutex2var_epi8(c.table[0][0], ia, c.table[0][1]),
                                          _mm256_permutex2var_epi8(c.table[1][0], ia, c.table[1][1]), 0xf0);
    const __m256i rb = _mm256_blend_epi32(_mm256_permutex2var_epi8(c.table[2][0], ib, c.table[2][1]),
                                          _mm256_permutex2var_epi8(c.table[3][0], ib, c.table[3][1]), 0xf0);
    return {_mm256_permutex2var_epi8(ra, c.gather[0], rb), _mm256_permutex2var_epi8(ra, c.gather[1], rb)};
}

// a ^ f, f given as looked_up left it (step 4).
TQV_ALWAYS_INLINE Flags xor_f(const Constants& c, Flags a, Flags outputs) {
    const auto add = [](__m256i x, __m256i bytes, __m256i route) {
        return _mm256_ternarylogic_epi64(x, bytes, route, 0x78);
    };
    return {ct::in_registers(add, a.a, outputs.a, c.route[0]), ct::in_registers(add, a.b, outputs.b, c.route[1])};
}

TQV_ALWAYS_INLINE Flags expand(std::uint32_t half) {
    const __m256i bits = _mm256_set1_epi64x(half);
    const auto pick = [](__m256i control, __m256i word) {
        return _mm256_and_si256(_mm256_maskz_multishift_epi64_epi8(kFlagRows32, control, word), _mm256_set1_epi8(1));
    };
    return {ct::in_registers(pick, load(kExpand, 0), bits), ct::in_registers(pick, load(kExpand, 1), bits)};
}

TQV_ALWAYS_INLINE std::uint32_t collapse(Flags flags) {
    return ct::in_registers(
        [](__m256i control, __m256i a, __m256i b) {
            const __m256i bytes = _mm256_permutex2var_epi8(a, control, b);
            // Bit 0 of each byte becomes the byte's parity, its flag.
            const __m256i parity = _mm256_gf2p8affine_epi64_epi8(
                bytes, _mm256_set1_epi64x(static_cast<long long>(0xff00000000000000ull)), 0);
            return static_cast<std::uint32_t>(_mm256_test_epi8_mask(parity, _mm256_set1_epi8(1)));
        },
        load(kCollapse, 0), flags.a, flags.b);
}

// The 48 rounds on N independent blocks' halves, as flags: L0, R0 in, R16,
// L16 of the last pass out (the last round does not swap). The rounds'
// chain of dependent steps is what a block costs, so interleaved blocks
// fill each other's waits.
template <int N>
TQV_ALWAYS_INLINE void rounds(Flags (&l)[N], Flags (&r)[N], const TdeaSchedule& schedule, const Constants& c) {
    Flags x[N];
    const std::uint32_t* k = schedule.k;
    const Flags first = key_flags(c, k);
    for (int b = 0; b < N; ++b) x[b] = r[b] ^ first;
#pragma GCC unroll 48
    for (int n = 0; n < 3 * kRounds; ++n, k += 2) {
        const bool last = n + 1 == 3 * kRounds;
        const Flags next_key = last ? first : key_flags(c, k + 2);
        for (int b = 0; b < N; ++b) {
            const Flags f = looked_up(c, x[b]);
            if (n % kRounds == kRounds - 1) {
                // The halves swap between passes, which undoes this round's
                // swap: L takes f, R stays the next round's input.
                l[b] = xor_f(c, l[b], f);
                if (!last) x[b] = r[b] ^ next_key;
            } else {
                // L ^ K' does not wait for f: only one step follows it.
                x[b] = xor_f(c, l[b] ^ next_key, f);
                const Flags next = xor_f(c, l[b], f);
                l[b] = r[b];
                r[b] = next;
            }
        }
    }
}

// A block after IP, as the flags of its halves.
TQV_ALWAYS_INLINE void expand_block(const std::uint8_t* in, Flags& l, Flags& r) {
    std::uint32_t hi = serial::load_be(in), lo = serial::load_be(in + 4);
    initial_permutation(hi, lo);
    l = expand(hi);
    r = expand(lo);
}

// The block that the halves' flags (R16, L16) give after FP.
TQV_ALWAYS_INLINE void collapse_block(std::uint8_t* out, Flags l, Flags r) {
    std::uint32_t hi = collapse(l), lo = collapse(r);
    final_permutation(hi, lo);
    serial::store_be(out, hi);
    serial::store_be(out + 4, lo);
}

template <int N>
TQV_ALWAYS_INLINE void ecb_blocks(std::uint8_t* out, const std::uint8_t* in, const TdeaSchedule& schedule,
                                  const Constants& c) {
    Flags l[N], r[N];
    for (int b = 0; b < N; ++b) expand_block(in + 8 * b, l[b], r[b]);
    rounds<N>(l, r, schedule, c);
    for (int b = 0; b < N; ++b) collapse_block(out + 8 * b, l[b], r[b]);
}

// Blocks interleaved in ECB: measured on Zen 4, four in flight take
// little longer than one.
constexpr std::size_t kInterleaved = 4;

} // namespace

// Each block's input to IP is the plaintext XOR the previous ciphertext, and
// IP undoes the previous block's FP: so the next block's flags are this
// block's output flags XOR those of IP(plaintext), and the chain from block
// to block is one XOR. FP and IP of the output and input run beside it.
void cbc_encrypt_avx512_vbmi(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                             const TdeaSchedule& schedule, std::uint8_t chain[8]) {
    const Constants c = constants();
    Flags l[1], r[1];
    expand_block(chain, l[0], r[0]);
    for (std::size_t n = 0; n < blocks; ++n, in += 8, out += 8) {
        Flags pl, pr;
        expand_block(in, pl, pr);
        l[0] = l[0] ^ pl;
        r[0] = r[0] ^ pr;
        rounds<1>(l, r, schedule, c);
        collapse_block(out, l[0], r[0]);
    }
    if (blocks > 0) std::memcpy(chain, out - 8, 8);
}

void ecb_serial_avx512_vbmi(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                            const TdeaSchedule& schedule) {
    const Constants c = constants();
    for (; blocks >= kInterleaved; blocks -= kInterleaved, in += 8 * kInterleaved, out += 8 * kInterleaved)
        ecb_blocks<kInterleaved>(out, in, schedule, c);
    switch (blocks) {
    case 3: ecb_blocks<3>(out, in, schedule, c); break;
    case 2: ecb_blocks<2>(out, in, schedule, c); break;
    case 1: ecb_blocks<1>(out, in, schedule, c); break;
    default: break;
    }
}

} // namespace tqv::des
