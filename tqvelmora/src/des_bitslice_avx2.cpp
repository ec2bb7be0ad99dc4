// The bitsliced kernel on AVX2 words: 256 blocks a batch.
#include <immintrin.h>

#include "des_bitslice_kernel.h"
#include "wipe.h"

namespace tqv::des::bitslice_avx2 {
namespace {

// Supplies the 256-bit gates that the shared kernel is built from, then runs it over a job and
// clears up. Without a lut gate, run picks the plain-gate S-box circuits; the shared work area
// holds secrets until run wipes it.
struct Avx2 {
    using V = __m256i;
    static constexpr std::size_t kLanes = 4;

    static V load(const V* p) { return _mm256_loadu_si256(p); }
    static void store(V* p, V v) { _mm256_storeu_si256(p, v); }
    static V load_blocks(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void store_blocks(std::uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V splat(std::int32_t m) { return _mm256_set1_epi32(m); }
    static V splat64(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    template <int n>
    static V shl(V a) {
        return _mm256_slli_epi64(a, n);
    }
    template <int n>
    static V shr(V a) {
        return _mm256_srli_epi64(a, n);
    }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static V xor_(V a, V b) { return _mm256_xor_si256(a, b); }
    // The complement falls on the first operand: ~a & b.
    static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V not_(V a) { return _mm256_xor_si256(a, _mm256_set1_epi32(-1)); }
};

} // namespace

// 2 * 64 * 32 + 64 = 4160 bytes, within the 8256 that the caller provides.
static_assert(bitslice::Work<Avx2>::kBytes <= kBitsliceWorkBytes);

void run(const BitsliceJob& job, std::uint8_t* raw) {
    bitslice::run<Avx2, false>(job, raw);
    // Covers the alignment slack too, as the words start up to 63 bytes into raw.
    secure_wipe(raw, bitslice::Work<Avx2>::kBytes);
    _mm256_zeroupper();
}

} // namespace tqv::des::bitslice_avx2
