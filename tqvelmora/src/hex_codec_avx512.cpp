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

#include "hex_decode_pass.h"
#include "hex_kernels.h"

namespace tqv::hex::avx512 {
namespace {

// The lanes i < k (k public, any size).
inline __attribute__((always_inline)) __mmask64 first_lanes(std::size_t k) {
    return k >= 64 ? ~__mmask64{0} : (__mmask64{1} << k) - 1;
}

// Of the 64 lanes from `first`, those below `count`.
inline __attribute__((always_inline)) __mmask64 lanes_from(std::size_t count, std::size_t first) {
    return count > first ? first_lanes(count - first) : 0;
}

// Nonzero in each lane that holds a hex digit, zero elsewhere: the class of
// its low nibble (bit 0: 0..9, bit 1: 1..6) and that of its high nibble
// (bit 0: 3, the digits; bit 1: 4 or 6, the letters) must share a bit.
// vpshufb gives 0 for an index with its top bit set, so a character from
// 0x80 up has no class.
inline __attribute__((always_inline)) __m512i digit_class(__m512i c) {
    const __m512i low = _mm512_broadcast_i32x4(_mm_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0));
    const __m512i high = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i h = _mm512_and_si512(_mm512_srli_epi16(c, 4), _mm512_set1_epi8(0x0f));
    return _mm512_and_si512(_mm512_shuffle_epi8(low, c), _mm512_shuffle_epi8(high, h));
}

// The nibble values of 64 checked hex digits. c & 0x4f leaves 0..9 for the
// digits and 0x41..0x46 for the letters, which 0x37 less takes to 10..15;
// for the digits that difference wraps round to above 0xc0.
inline __attribute__((always_inline)) __m512i nibbles(__m512i c) {
    const __m512i d = _mm512_and_si512(c, _mm512_set1_epi8(0x4f));
    return _mm512_min_epu8(d, _mm512_sub_epi8(d, _mm512_set1_epi8(0x37)));
}

// Up to 64 bytes from the 128 digits of two registers (`keep` says which are stored).
inline __attribute__((always_inline)) void store_bytes(std::uint8_t* out, __m512i c0, __m512i c1, __mmask64 keep) {
    const __m512i weights = _mm512_set1_epi16(0x0110);
    const __m512i w0 = _mm512_maddubs_epi16(nibbles(c0), weights);
    const __m512i w1 = _mm512_maddubs_epi16(nibbles(c1), weights);
    // packus interleaves the two by 128-bit lane; put the quarters in order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    _mm512_mask_storeu_epi8(out, keep, _mm512_permutexvar_epi64(order, _mm512_packus_epi16(w0, w1)));
}

// The 128 digits of up to 64 bytes (`keep0` and `keep1` say which are stored).
inline __attribute__((always_inline)) void store_digits(char* out, __m512i x, __mmask64 keep0, __mmask64 keep1) {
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
inline __attribute__((always_inline)) __m512i upper(__m512i c) {
    return _mm512_andnot_si512(_mm512_and_si512(_mm512_srli_epi16(c, 1), _mm512_set1_epi8(0x20)), c);
}

// The 64 characters that end one character before those of c: the last of
// p, then c's first 63.
inline __attribute__((always_inline)) __m512i after(__m512i p, __m512i c) {
    return _mm512_alignr_epi8(c, _mm512_alignr_epi64(c, p, 6), 15);
}

// The block operations of the single-pass decode (hex_decode_pass.h):
// aligned blocks of 128 characters in two registers. Four, as measure
// reads, made short texts slower on Zen 4, whose 512-bit operations take
// two cycles each, and long ones no faster.
struct BlockOps {
    static constexpr std::size_t kChars = 128;
    struct Block {
        __m512i c0, c1; // named, not an array, which GCC would copy through memory
    };
    using Flags = __m512i; // the lowest class seen: 0 after a bad digit

    TQV_WHOLE_BLOCK_SCAN static inline __attribute__((always_inline)) Block load(const char* p) {
        return {_mm512_load_si512(p), _mm512_load_si512(p + 64)};
    }
    static inline __attribute__((always_inline)) __m512i head1(__m512i c, __mmask64 lanes) {
        return _mm512_mask_mov_epi8(c, lanes, _mm512_set1_epi8('0'));
    }
    static inline __attribute__((always_inline)) Block head(const Block& b, std::size_t before) {
        return {head1(b.c0, lanes_from(before, 0)), head1(b.c1, lanes_from(before, 64))};
    }
    static inline __attribute__((always_inline)) Block digits() {
        const __m512i d = _mm512_set1_epi8('0');
        return {d, d};
    }
    static inline __attribute__((always_inline)) std::uint64_t zeros(__m512i c) {
        std::uint64_t z = _mm512_testn_epi8_mask(c, c);
        tqv_declassify(&z, sizeof z);
        return z;
    }
    static inline __attribute__((always_inline)) bool ends(const Block& b) {
        return zeros(_mm512_min_epu8(b.c0, b.c1)) != 0;
    }
    static inline __attribute__((always_inline)) std::size_t first_zero(const Block& b) {
        if (const std::uint64_t z = zeros(b.c0)) return static_cast<std::size_t>(__builtin_ctzll(z));
        return 64 + static_cast<std::size_t>(__builtin_ctzll(zeros(b.c1)));
    }
    static inline __attribute__((always_inline)) __m512i no_flags() { return _mm512_set1_epi8(-1); }
    static inline __attribute__((always_inline)) void check(__m512i& good, const Block& b) {
        good = _mm512_min_epu8(good, _mm512_min_epu8(digit_class(b.c0), digit_class(b.c1)));
    }
    static inline __attribute__((always_inline)) void check_below(__m512i& good, const Block& b, std::size_t end) {
        good = _mm512_mask_min_epu8(good, lanes_from(end, 0), good, digit_class(b.c0));
        good = _mm512_mask_min_epu8(good, lanes_from(end, 64), good, digit_class(b.c1));
    }
    static inline __attribute__((always_inline)) std::uint32_t bad(__m512i good) {
        const std::uint64_t flagged = _mm512_testn_epi8_mask(good, good);
        return static_cast<std::uint32_t>(flagged | (flagged >> 32));
    }
    template <bool Odd>
    static inline __attribute__((always_inline)) void decode(std::uint8_t* out, const Block& b, const Block& p) {
        const __mmask64 all = ~__mmask64{0};
        if constexpr (Odd) {
            store_bytes(out, after(p.c1, b.c0), after(b.c0, b.c1), all);
        } else {
            store_bytes(out, b.c0, b.c1, all);
        }
    }
    // The block's bytes start `at` bytes from out, before it in the first
    // block: a masked store touches no byte outside its mask, so its address
    // may lie before the output (reached as a number, not a pointer).
    template <bool Odd>
    static inline __attribute__((always_inline)) void decode_range(std::uint8_t* out, std::ptrdiff_t at, const Block& b,
                                                                   const Block& p, std::size_t from, std::size_t to) {
        const auto base = reinterpret_cast<std::uintptr_t>(out) + static_cast<std::uintptr_t>(at);
        const auto lo = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from) - at);
        const auto hi = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(to) - at);
        const auto keep = [&](std::size_t first) { return lanes_from(hi, first) & ~lanes_from(lo, first); };
        if constexpr (Odd)
            store_bytes(reinterpret_cast<std::uint8_t*>(base), after(p.c1, b.c0), after(b.c0, b.c1), keep(0));
        else
            store_bytes(reinterpret_cast<std::uint8_t*>(base), b.c0, b.c1, keep(0));
    }
};

} // namespace

TQV_WHOLE_BLOCK_SCAN Pass decode_text(std::uint8_t* out, std::size_t capacity, const char* text) {
    return decode_pass<BlockOps>(out, capacity, text);
}

// Whole aligned 256-byte blocks, four registers each, from the one holding
// the text's first character to the one holding its terminator; one test
// for a zero byte per block keeps the loop short.
TQV_WHOLE_BLOCK_SCAN std::size_t measure(const char* text, std::uint32_t& bad) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    const char* block = reinterpret_cast<const char*>(address & ~std::uintptr_t{255});
    const std::size_t before = address & 255;
    __m512i c[4];
    // The lanes before the text hold '0': neither a terminator nor a bad digit.
    for (std::size_t k = 0; k < 4; ++k)
        c[k] =
            _mm512_mask_mov_epi8(_mm512_load_si512(block + 64 * k), lanes_from(before, 64 * k), _mm512_set1_epi8('0'));
    __m512i good = _mm512_set1_epi8(-1); // the lowest class seen: 0 after a bad digit
    for (;;) {
        const __m512i lowest = _mm512_min_epu8(_mm512_min_epu8(c[0], c[1]), _mm512_min_epu8(c[2], c[3]));
        std::uint64_t ends = _mm512_testn_epi8_mask(lowest, lowest);
        tqv_declassify(&ends, sizeof ends);
        if (ends != 0) break;
        good = _mm512_min_epu8(good, _mm512_min_epu8(_mm512_min_epu8(digit_class(c[0]), digit_class(c[1])),
                                                     _mm512_min_epu8(digit_class(c[2]), digit_class(c[3]))));
        block += 256;
        for (std::size_t k = 0; k < 4; ++k) c[k] = _mm512_load_si512(block + 64 * k);
    }
    // Only the lanes below the terminator are the text's.
    std::size_t end = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        std::uint64_t zeros = _mm512_testn_epi8_mask(c[k], c[k]);
        tqv_declassify(&zeros, sizeof zeros);
        if (zeros != 0) {
            end = 64 * k + static_cast<std::size_t>(__builtin_ctzll(zeros));
            break;
        }
    }
    for (std::size_t k = 0; k < 4; ++k)
        good = _mm512_mask_min_epu8(good, lanes_from(end, 64 * k), good, digit_class(c[k]));
    const std::uint64_t flagged = _mm512_testn_epi8_mask(good, good);
    bad = static_cast<std::uint32_t>(flagged | (flagged >> 32));
    return static_cast<std::size_t>(block - text) + end;
}

void decode(std::uint8_t* out, const char* in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64)
        store_bytes(out + i, _mm512_loadu_si512(in + 2 * i), _mm512_loadu_si512(in + 2 * i + 64), ~__mmask64{0});
    if (i < n) {
        const std::size_t chars = 2 * (n - i);
        const __m512i c0 = _mm512_maskz_loadu_epi8(first_lanes(chars), in + 2 * i);
        const __mmask64 second = chars > 64 ? first_lanes(chars - 64) : 0;
        const __m512i c1 = _mm512_maskz_loadu_epi8(second, in + 2 * i + 64);
        store_bytes(out + i, c0, c1, first_lanes(n - i));
    }
}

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
