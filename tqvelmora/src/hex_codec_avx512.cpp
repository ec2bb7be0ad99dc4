// The AVX-512 hex kernels (F, BW, VL): 64 characters per register,
// in-register look-ups (vpshufb) and arithmetic only. The end of a text is
// read and written with masked loads and stores, which touch no byte
// outside the mask.
#include <immintrin.h>

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the vectors that its own AVX-512 intrinsics leave undefined
// on purpose (_mm512_undefined_epi32) for uninitialised variables.
#  pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#  pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include "hex_avx512_lanes.h"
#include "hex_decode_pass.h"
#include "hex_kernels.h"

namespace tqv::hex::avx512 {
namespace {

// Nonzero in each lane that holds a hex digit, zero elsewhere: the class of
// its low nibble (bit 0: 0..9, bit 1: 1..6) and that of its high nibble
// (bit 0: 3, the digits; bit 1: 4 or 6, the letters) must share a bit.
// vpshufb gives 0 for an index with its top bit set, so a character from
// 0x80 up has no class.
TQV_ALWAYS_INLINE __m512i digit_class(__m512i c) {
    const __m512i low = _mm512_broadcast_i32x4(_mm_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0));
    const __m512i high = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i h = _mm512_and_si512(_mm512_srli_epi16(c, 4), _mm512_set1_epi8(0x0f));
    return _mm512_and_si512(_mm512_shuffle_epi8(low, c), _mm512_shuffle_epi8(high, h));
}

// The nibble values of 64 checked hex digits. c & 0x4f leaves 0..9 for the
// digits and 0x41..0x46 for the letters, which 0x37 less takes to 10..15;
// for the digits that difference wraps round to above 0xc0.
TQV_ALWAYS_INLINE __m512i nibbles(__m512i c) {
    const __m512i d = _mm512_and_si512(c, _mm512_set1_epi8(0x4f));
    return _mm512_min_epu8(d, _mm512_sub_epi8(d, _mm512_set1_epi8(0x37)));
}

// Up to 64 bytes from the 128 digits of two registers (`keep` says which are stored).
TQV_ALWAYS_INLINE void store_bytes(std::uint8_t* out, __m512i c0, __m512i c1, __mmask64 keep) {
    const __m512i weights = _mm512_set1_epi16(0x0110);
    const __m512i w0 = _mm512_maddubs_epi16(nibbles(c0), weights);
    const __m512i w1 = _mm512_maddubs_epi16(nibbles(c1), weights);
    // packus interleaves the two by 128-bit lane; put the quarters in order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    _mm512_mask_storeu_epi8(out, keep, _mm512_permutexvar_epi64(order, _mm512_packus_epi16(w0, w1)));
}

// The 128 digits of up to 64 bytes (`keep0` and `keep1` say which are stored).
TQV_ALWAYS_INLINE void store_digits(char* out, __m512i x, __mmask64 keep0, __mmask64 keep1) {
    const __m512i table = _mm512_broadcast_i32x4(
        _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'));
    const __m512i low = _mm512_set1_epi8(0x0f);
    const __m512i hi = _mm512_shuffle_epi8(table, _mm512_and_si512(_mm512_srli_epi16(x, 4), low));
    const __m512i lo = _mm512_shuffle_epi8(table, _mm512_and_si512(x, low));
    const __m512i first = _mm512_unpacklo_epi8(hi, lo), second = _mm512_unpackhi_epi8(hi, lo);
    // The interleaves are by 128-bit lane: first lane j holds bytes 16j..16j+7, second 16j+8..16j+15.
    const __m512i order0 = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i order1 = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    _mm512_mask_storeu_epi8(out, keep0, _mm512_permutex2var_epi64(first, order0, second));
    _mm512_mask_storeu_epi8(out + 64, keep1, _mm512_permutex2var_epi64(first, order1, second));
}

// 64 checked hex digits as upper case: the letters, which alone have the
// 0x40 bit, lose their 0x20 bit.
TQV_ALWAYS_INLINE __m512i upper(__m512i c) {
    return _mm512_andnot_si512(_mm512_and_si512(_mm512_srli_epi16(c, 1), _mm512_set1_epi8(0x20)), c);
}

// The 64 characters that end one character before those of c: the last of
// p, then c's first 63.
TQV_ALWAYS_INLINE __m512i after(__m512i p, __m512i c) {
    return _mm512_alignr_epi8(c, _mm512_alignr_epi64(c, p, 6), 15);
}

// The block operations of the scan and the single-pass decode
// (hex_decode_pass.h): aligned blocks of 128 characters in two registers.
// Four made short texts slower on Zen 4, whose 512-bit operations take two
// cycles each, and long ones no faster.
template <bool Watched>
struct BlockOps {
    static constexpr std::size_t kChars = 128;
    struct Block {
        __m512i c0, c1; // named, not an array, which GCC would copy through memory
    };
    using Flags = __m512i; // the lowest class seen: 0 after a bad digit

    static TQV_ALWAYS_INLINE Block digits() {
        const __m512i d = _mm512_set1_epi8('0');
        return {d, d};
    }
    // The whole block at once, past the terminator too: valgrind, which
    // sees where a text's memory ends, cannot run this path.
    TQV_WHOLE_BLOCK_SCAN static TQV_ALWAYS_INLINE bool load(Block& b, const char* p) {
        b = {_mm512_load_si512(p), _mm512_load_si512(p + 64)};
        return zero_lanes<Watched>(_mm512_min_epu8(b.c0, b.c1)) != 0;
    }
    TQV_WHOLE_BLOCK_SCAN static TQV_ALWAYS_INLINE bool load_head(Block& b, const char* p, std::size_t before) {
        b = {with_digits(_mm512_load_si512(p), lanes_from(before, 0)),
             with_digits(_mm512_load_si512(p + 64), lanes_from(before, 64))};
        return zero_lanes<Watched>(_mm512_min_epu8(b.c0, b.c1)) != 0;
    }
    static TQV_ALWAYS_INLINE std::size_t first_zero(const Block& b) {
        if (const std::uint64_t z = zero_lanes<Watched>(b.c0)) return static_cast<std::size_t>(__builtin_ctzll(z));
        return 64 + static_cast<std::size_t>(__builtin_ctzll(zero_lanes<Watched>(b.c1)));
    }
    static TQV_ALWAYS_INLINE __m512i no_flags() { return _mm512_set1_epi8(-1); }
    static TQV_ALWAYS_INLINE void check(__m512i& good, const Block& b) {
        good = _mm512_min_epu8(good, _mm512_min_epu8(digit_class(b.c0), digit_class(b.c1)));
    }
    static TQV_ALWAYS_INLINE void check_below(__m512i& good, const Block& b, std::size_t end) {
        good = _mm512_mask_min_epu8(good, lanes_from(end, 0), good, digit_class(b.c0));
        good = _mm512_mask_min_epu8(good, lanes_from(end, 64), good, digit_class(b.c1));
    }
    static TQV_ALWAYS_INLINE std::uint32_t bad(__m512i good) {
        const std::uint64_t flagged = _mm512_testn_epi8_mask(good, good);
        return static_cast<std::uint32_t>(flagged | (flagged >> 32));
    }
    template <bool Odd>
    static TQV_ALWAYS_INLINE void decode(std::uint8_t* out, const Block& b, const Block& p) {
        const __mmask64 all = ~__mmask64{0};
        if constexpr (Odd) {
            store_bytes(out, after(p.c1, b.c0), after(b.c0, b.c1), all);
        } else {
            store_bytes(out, b.c0, b.c1, all);
        }
    }
    template <bool Odd>
    static TQV_ALWAYS_INLINE void decode_range(std::uint8_t* out, std::ptrdiff_t at, const Block& b, const Block& p,
                                               std::size_t from, std::size_t to) {
        const ByteRange range(out, at, from, to);
        if constexpr (Odd)
            store_bytes(range.at(0), after(p.c1, b.c0), after(b.c0, b.c1), range.keep(0));
        else
            store_bytes(range.at(0), b.c0, b.c1, range.keep(0));
    }
};

} // namespace

TQV_HEX_BLOCK_PASSES(BlockOps)

void decode(std::uint8_t* out, const char* in, std::size_t n) { decode_digits<store_bytes>(out, in, n); }

void encode(char* out, const std::uint8_t* in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) store_digits(out + 2 * i, _mm512_loadu_si512(in + i), ~__mmask64{0}, ~__mmask64{0});
    if (i < n) {
        const std::size_t bytes = n - i, chars = 2 * bytes;
        const __mmask64 second = chars > 64 ? first_lanes(chars - 64) : 0;
        store_digits(out + 2 * i, _mm512_maskz_loadu_epi8(first_lanes(bytes), in + i), first_lanes(chars), second);
    }
}

void copy_upper(char* out, const char* in, std::size_t nChars) {
    std::size_t i = 0;
    for (; i + 64 <= nChars; i += 64) _mm512_storeu_si512(out + i, upper(_mm512_loadu_si512(in + i)));
    if (i < nChars) {
        const __mmask64 rest = first_lanes(nChars - i);
        _mm512_mask_storeu_epi8(out + i, rest, upper(_mm512_maskz_loadu_epi8(rest, in + i)));
    }
}

} // namespace tqv::hex::avx512
