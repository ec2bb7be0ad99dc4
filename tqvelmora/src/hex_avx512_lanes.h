// The lane masks of the two AVX-512 hex paths (hex_codec_avx512.cpp and
// hex_codec_avx512_vbmi.cpp), through which they read and write the ends of
// their texts, and the lane operations of their blocks. Only those files
// include it, in an unnamed namespace, so that neither path's copy can be
// linked into the other (hex_kernels.h).
#ifndef TQVELMORA_HEX_AVX512_LANES_H
#define TQVELMORA_HEX_AVX512_LANES_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "hex_kernels.h"

namespace tqv::hex {
namespace {

// The lanes i < k (k public, any size).
TQV_ALWAYS_INLINE __mmask64 first_lanes(std::size_t k) { return k >= 64 ? ~__mmask64{0} : (__mmask64{1} << k) - 1; }

// Of the 64 lanes from `first`, those below `count`.
TQV_ALWAYS_INLINE __mmask64 lanes_from(std::size_t count, std::size_t first) {
    return count > first ? first_lanes(count - first) : 0;
}

// The zero bytes of c (public: only the terminator's place steers a scan).
template <bool Watched>
TQV_ALWAYS_INLINE std::uint64_t zero_lanes(__m512i c) {
    std::uint64_t z = _mm512_testn_epi8_mask(c, c);
    ct::declassify_when<Watched>(&z);
    return z;
}

// c with `lanes` set to '0', neither a terminator nor a bad digit: the lanes
// of a scan's first block before the text.
TQV_ALWAYS_INLINE __m512i with_digits(__m512i c, __mmask64 lanes) {
    return _mm512_mask_mov_epi8(c, lanes, _mm512_set1_epi8('0'));
}

// The bytes [from, to) of a decoded block whose bytes start `at` bytes from
// out, before it in a text's first block: at(k) is where lane 0 of the
// block's register k of bytes goes, keep(k) the lanes of that register in
// the range. A masked store touches no byte outside its mask, so its
// address may lie before the output (reached as a number, not a pointer).
struct ByteRange {
    std::uintptr_t base;
    std::size_t lo, hi;

    ByteRange(std::uint8_t* out, std::ptrdiff_t at, std::size_t from, std::size_t to)
        : base(reinterpret_cast<std::uintptr_t>(out) + static_cast<std::uintptr_t>(at)),
          lo(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from) - at)),
          hi(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(to) - at)) {}
    std::uint8_t* at(std::size_t k) const { return reinterpret_cast<std::uint8_t*>(base + 64 * k); }
    __mmask64 keep(std::size_t k) const { return lanes_from(hi, 64 * k) & ~lanes_from(lo, 64 * k); }
};

// Writes n bytes decoded from the 2 * n hex digits at `in` (already
// checked), 64 at a time; the last through masked loads and stores, which
// touch nothing outside the digits and the bytes. Store is the path's
// decode of up to 64 bytes (those in `keep`) from two registers of digits.
template <void (*Store)(std::uint8_t* out, __m512i c0, __m512i c1, __mmask64 keep)>
TQV_ALWAYS_INLINE void decode_digits(std::uint8_t* out, const char* in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64)
        Store(out + i, _mm512_loadu_si512(in + 2 * i), _mm512_loadu_si512(in + 2 * i + 64), ~__mmask64{0});
    if (i < n) {
        const std::size_t chars = 2 * (n - i);
        const __m512i c0 = _mm512_maskz_loadu_epi8(first_lanes(chars), in + 2 * i);
        const __m512i c1 = _mm512_maskz_loadu_epi8(lanes_from(chars, 64), in + 2 * i + 64);
        Store(out + i, c0, c1, first_lanes(n - i));
    }
}

} // namespace
} // namespace tqv::hex

#endif
