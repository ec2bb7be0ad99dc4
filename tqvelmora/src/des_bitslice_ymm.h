// The bitsliced kernel's word on 256-bit registers with AVX2 gates
// (des_bitslice_kernel.h describes the members): the AVX2 path's word, and
// the AVX-512 path's for a short last batch, which adds its three-input
// gates. Internal linkage, as the rule in cpu_paths.h asks of what the
// path files define.
#ifndef TQVELMORA_DES_BITSLICE_YMM_H
#define TQVELMORA_DES_BITSLICE_YMM_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace tqv::des::bitslice {
namespace {

struct Ymm {
    using V = __m256i;
    static constexpr std::size_t kLanes = 4;
    static constexpr bool kWholeRounds = true; // see round16_even (des_sbox_circuits.h)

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
    static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V not_(V a) { return _mm256_xor_si256(a, _mm256_set1_epi32(-1)); }
};

} // namespace
} // namespace tqv::des::bitslice

#endif
