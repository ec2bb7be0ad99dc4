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
// for the blend: the right form for CBC encryption, whose blocks wait for
// each other. ECB, whose blocks can be interleaved, has a form of its own
// with fewer registers a block (ecb_serial_avx512_vbmi.cpp).
#include "des_serial.h"

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "des_serial_core.h"
#include "des_serial_flags.h"
#include "des_tables.h"
#include "register_ops.h"

namespace tqv::des {
namespace {

using namespace flags;

// Boxes 0..3 and 4..7 are looked up in two registers, one after the other.
alignas(64) constexpr Bytes64 kGather = gather_control(0);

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
        for (int h = 0; h < 2; ++h) c.table[p][h] = load(kPairTables[p], h);
    for (int h = 0; h < 2; ++h) {
        c.keyControl[h] = load(kKeyControl, h);
        c.gather[h] = load(kGather, h);
        c.route[h] = load(kRoute, h);
    }
    c.byteSum = _mm256_set1_epi8(-1);
    c.bit0 = _mm256_set1_epi8(1);
    return c;
}

// The steps of a round (des_serial_flags.h, rounds), on the constants in
// registers.
struct Steps {
    const Constants& c;

    // The flags of round n's subkey, each in bit 0 of its byte alone (the
    // bit-field select brings the bits above it along).
    TQV_ALWAYS_INLINE Flags key_flags(const std::uint32_t* k) const {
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
    TQV_ALWAYS_INLINE Flags looked_up(Flags x) const {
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
    TQV_ALWAYS_INLINE Flags xor_f(Flags a, Flags outputs) const {
        const auto add = [](__m256i x, __m256i bytes, __m256i route) {
            return _mm256_ternarylogic_epi64(x, bytes, route, 0x78);
        };
        return {ct::in_registers(add, a.a, outputs.a, c.route[0]), ct::in_registers(add, a.b, outputs.b, c.route[1])};
    }

    static Flags xor_(Flags x, Flags y) { return x ^ y; }
};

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

// A block after IP, as the flags of its halves.
TQV_ALWAYS_INLINE void expand_block(const std::uint8_t* in, Flags& l, Flags& r) {
    serial::expand_block(in, l, r, [](std::uint32_t half) { return expand(half); });
}

// The block that the halves' flags (R16, L16) give after FP.
TQV_ALWAYS_INLINE void collapse_block(std::uint8_t* out, Flags l, Flags r) {
    serial::collapse_block(out, l, r, [](Flags half) { return collapse(half); });
}

} // namespace

// Each block's input to IP is the plaintext XOR the previous ciphertext, and
// IP undoes the previous block's FP: so the next block's flags are this
// block's output flags XOR those of IP(plaintext), and the chain from block
// to block is one XOR. FP and IP of the output and input run beside it.
void cbc_encrypt_avx512_vbmi(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                             const TdeaSchedule& schedule, std::uint8_t chain[8]) {
    const Constants c = constants();
    const Steps steps{c};
    Flags l[1], r[1];
    expand_block(chain, l[0], r[0]);
    for (std::size_t n = 0; n < blocks; ++n, in += 8, out += 8) {
        Flags pl, pr;
        expand_block(in, pl, pr);
        l[0] = l[0] ^ pl;
        r[0] = r[0] ^ pr;
        rounds(l, r, schedule, steps);
        collapse_block(out, l[0], r[0]);
    }
    if (blocks > 0) std::memcpy(chain, out - 8, 8);
}

} // namespace tqv::des
