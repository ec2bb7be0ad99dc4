// The AVX-512 VBMI serial kernels' round steps on a half block held as
// flags (des_serial_flags.h) in one 512-bit register, all eight S-boxes at
// once, so that E is folded into the state and a round is
//   1. pack each lane's six flags into the box's index (vgf2p8affineqb,
//      which sums each byte's bits),
//   2. look the eight S-boxes up, four per 128-byte table of nibbles
//      (two vpermi2b side by side),
//   3. bring to each flag byte the looked-up byte that holds its input
//      (vpermi2b),
//   4. keep that one bit and XOR L and the next subkey in (vpternlogq):
//      the kept bit sits anywhere in the byte, which the parity ignores,
//      so P and E need no bit shifts,
// four dependent instructions, none of which reads memory by a secret
// index. Used by cbc_encrypt_avx512_vbmi.cpp and ecb_serial_avx512_vbmi.cpp;
// everything here has internal linkage (cpu_paths.h).
#ifndef TQVELMORA_DES_SERIAL_FLAGS_ZMM_H
#define TQVELMORA_DES_SERIAL_FLAGS_ZMM_H

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "des_serial_core.h"
#include "des_serial_flags.h"
#include "des_tables.h"
#include "register_ops.h"

namespace tqv::des::flags_zmm {
namespace {

using namespace flags;

// Index bit 6 picks the half of a 128-byte table: boxes 0, 1 (or 4, 5) in
// the first half, 2, 3 (or 6, 7) in the second; the even box of a pair in
// the low nibble, the odd box in the high one.
constexpr int half_of(int box) { return (box >> 1) & 1; }

// Byte 1 of lane m: the table half of box m, through the key's XOR.
constexpr Bytes64 half_select() {
    Bytes64 c{};
    for (int lane = 0; lane < 8; ++lane) c[8 * lane + 1] = static_cast<std::uint8_t>(half_of(lane));
    return c;
}

alignas(64) constexpr Bytes64 kHalfSelect = half_select();
// The first table pair's result for boxes 0..3, the second's for 4..7.
alignas(64) constexpr Bytes64 kGather = gather_control(64);

TQV_ALWAYS_INLINE __m512i load(const Bytes64& b) { return _mm512_loadu_si512(b.data()); }

// The constants the rounds keep in registers.
struct Constants {
    __m512i tableA0, tableA1, tableB0, tableB1, keyControl, halfSelect, gather, route, byteSum, bit0;
};

TQV_ALWAYS_INLINE Constants constants() {
    return {load(kPairTables[0]), load(kPairTables[1]), load(kPairTables[2]), load(kPairTables[3]),
            load(kKeyControl),    load(kHalfSelect),    load(kGather),        load(kRoute),
            _mm512_set1_epi8(-1), _mm512_set1_epi8(1)};
}

// The steps of a round (des_serial_flags.h, rounds), on the constants in
// registers.
struct Steps {
    const Constants& c;

    // The flags of round n's subkey, each in bit 0 of its byte alone (the
    // bit-field select brings the bits above it along).
    TQV_ALWAYS_INLINE __m512i key_flags(const std::uint32_t* k) const {
        const std::uint64_t word = k[0] | (std::uint64_t{k[1]} << 32);
        return ct::in_registers(
            [](__m512i half, __m512i control, __m512i bits, __m512i bit0) {
                return _mm512_and_si512(_mm512_mask_multishift_epi64_epi8(half, kFlagRows, control, bits), bit0);
            },
            c.halfSelect, c.keyControl, _mm512_set1_epi64(static_cast<long long>(word)), c.bit0);
    }

    // The S-box outputs of the flags x = R ^ K, each flag byte given the
    // looked-up byte that holds the bit f routes to it (steps 1 to 3).
    TQV_ALWAYS_INLINE __m512i looked_up(__m512i x) const {
        const __m512i index = ct::in_registers(
            [](__m512i sum, __m512i flags) { return _mm512_gf2p8affine_epi64_epi8(sum, flags, 0); }, c.byteSum, x);
        const __m512i low = _mm512_permutex2var_epi8(c.tableA0, index, c.tableA1);
        const __m512i high = _mm512_permutex2var_epi8(c.tableB0, index, c.tableB1);
        return _mm512_permutex2var_epi8(low, c.gather, high);
    }

    // a ^ f, f given as looked_up left it (step 4). The looked-up bytes go
    // in as the operand that the instruction overwrites: on Zen 5 that one
    // reaches the result in 2 cycles, the other two in 3 (a copy of them
    // for the second use costs no time, being renamed).
    TQV_ALWAYS_INLINE __m512i xor_f(__m512i a, __m512i outputs) const {
        return ct::in_registers(
            // x ^ (bytes & route), bytes first.
            [](__m512i bytes, __m512i x, __m512i route) { return _mm512_ternarylogic_epi64(bytes, x, route, 0x6c); },
            outputs, a, c.route);
    }

    static __m512i xor_(__m512i x, __m512i y) { return _mm512_xor_si512(x, y); }
};

TQV_ALWAYS_INLINE __m512i expand(std::uint32_t half) {
    return ct::in_registers(
        [](__m512i control, __m512i bits) {
            return _mm512_and_si512(_mm512_maskz_multishift_epi64_epi8(kFlagRows, control, bits), _mm512_set1_epi8(1));
        },
        load(kExpand), _mm512_set1_epi64(half));
}

TQV_ALWAYS_INLINE std::uint32_t collapse(__m512i flags) {
    // The zero-masking form: GCC 12 warns of the plain one's undefined fill.
    return ct::in_registers(
        [](__m512i control, __m512i bits) {
            const __m512i bytes = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, control, bits);
            // Bit 0 of each byte becomes the byte's parity, its flag.
            const __m512i parity = _mm512_gf2p8affine_epi64_epi8(
                bytes, _mm512_set1_epi64(static_cast<long long>(0xff00000000000000ull)), 0);
            return static_cast<std::uint32_t>(_mm512_test_epi8_mask(parity, _mm512_set1_epi8(1)));
        },
        load(kCollapse), flags);
}

// A block after IP, as the flags of its halves.
TQV_ALWAYS_INLINE void expand_block(const std::uint8_t* in, __m512i& l, __m512i& r) {
    serial::expand_block(in, l, r, [](std::uint32_t half) { return expand(half); });
}

// The block that the halves' flags (R16, L16) give after FP.
TQV_ALWAYS_INLINE void collapse_block(std::uint8_t* out, __m512i l, __m512i r) {
    serial::collapse_block(out, l, r, [](__m512i half) { return collapse(half); });
}

} // namespace
} // namespace tqv::des::flags_zmm

#endif
