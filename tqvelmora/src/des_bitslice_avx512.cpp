// The bitsliced kernel on AVX-512 words, 512 blocks a batch, each gate of
// the S-box circuits a three-input vpternlog. A short last batch runs on
// 256-bit words with the same gates (AVX-512VL), which costs half as much.
#include <immintrin.h>

#include "des_bitslice_kernel.h"
#include "des_bitslice_ymm.h"
#include "register_ops.h"
#include "wipe.h"

namespace tqv::des::bitslice_avx512 {
namespace {

// Runs a job on 512-bit words and hands a small remainder to 256-bit ones, both through the shared
// kernel with three-input gates. The two runs use the same work area and chain pointer, so they
// must go in input order, and the wipe comes after both.
struct Zmm {
    using V = __m512i;
    static constexpr std::size_t kLanes = 8;

    static V load(const V* p) { return _mm512_loadu_si512(p); }
    static void store(V* p, V v) { _mm512_storeu_si512(p, v); }
    static V load_blocks(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
    static void store_blocks(std::uint8_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V splat(std::int32_t m) { return _mm512_set1_epi32(m); }
    static V splat64(std::uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
    template <int n>
    static V shl(V a) {
        // The unmasked form trips -Wmaybe-uninitialized.
        return ct::in_registers([](V x) { return _mm512_maskz_slli_epi64(0xff, x, n); }, a);
    }
    template <int n>
    static V shr(V a) {
        return ct::in_registers([](V x) { return _mm512_maskz_srli_epi64(0xff, x, n); }, a);
    }
    static V and_(V a, V b) { return _mm512_and_si512(a, b); }
    static V or_(V a, V b) { return _mm512_or_si512(a, b); }
    static V xor_(V a, V b) { return _mm512_xor_si512(a, b); }
    static V andnot(V a, V b) { return _mm512_andnot_si512(a, b); }
    // Bit 4a + 2b + c of the immediate is the result for inputs a, b, c; 0x55 sets the entries
    // where c is 0, which with x in all three places is ~x.
    static V not_(V a) {
        return ct::in_registers([](V x) { return _mm512_ternarylogic_epi64(x, x, x, 0x55); }, a);
    }
    template <int imm>
    static V lut(V a, V b, V c) {
        return ct::in_registers([](V x, V y, V z) { return _mm512_ternarylogic_epi64(x, y, z, imm); }, a, b, c);
    }
};

// A short last batch: AVX2's word with the same gates as Zmm (AVX-512VL).
struct YmmLut : bitslice::Ymm {
    static V not_(V a) {
        return ct::in_registers([](V x) { return _mm256_ternarylogic_epi64(x, x, x, 0x55); }, a);
    }
    template <int imm>
    static V lut(V a, V b, V c) {
        return ct::in_registers([](V x, V y, V z) { return _mm256_ternarylogic_epi64(x, y, z, imm); }, a, b, c);
    }
};

} // namespace

// An exact fit: 2 * 64 * 64 + 64 = 8256 bytes.
static_assert(bitslice::Work<Zmm>::kBytes <= kBitsliceWorkBytes);

void run(const BitsliceJob& job, std::uint8_t* raw) {
    constexpr std::size_t kFull = bitslice::Work<Zmm>::kBatch, kHalf = bitslice::Work<YmmLut>::kBatch;
    BitsliceJob whole = job;
    whole.blocks = job.blocks / kFull * kFull;
    if (job.blocks % kFull > kHalf) whole.blocks = job.blocks;
    bitslice::run<Zmm, true>(whole, raw);
    if (whole.blocks < job.blocks) {
        BitsliceJob rest = job;
        rest.out += 8 * whole.blocks;
        rest.in += 8 * whole.blocks;
        rest.blocks -= whole.blocks;
        bitslice::run<YmmLut, true>(rest, raw);
    }
    // A short input ran on 256-bit words alone, in the smaller work area.
    secure_wipe(raw, whole.blocks > 0 ? bitslice::Work<Zmm>::kBytes : bitslice::Work<YmmLut>::kBytes);
    _mm256_zeroupper();
}

} // namespace tqv::des::bitslice_avx512
