// The AVX-512 VBMI hex kernels: byte permutes do the work of several steps
// of the plain AVX-512 kernels. vpermi2b looks up whether a character is a
// digit; vpermb looks a digit's nibble up from its low six bits;
// vpmultishiftqb picks each nibble of a byte out for the look-up of its
// digit. All the look-ups are in registers.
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

namespace tqv::hex::avx512_vbmi {
namespace {

// Indexed by the low six bits of a checked hex digit: '0'..'9' are 0x30..0x39,
// 'A'..'F' 0x01..0x06 and 'a'..'f' 0x21..0x26, all apart.
TQV_ALWAYS_INLINE __m512i nibble_table() {
    alignas(64) static const unsigned char kTable[64] = {
        0, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0};
    return _mm512_load_si512(kTable);
}

// Up to 64 bytes from the 128 digits of two registers (`keep` says which are stored).
TQV_ALWAYS_INLINE void store_bytes(std::uint8_t* out, __m512i c0, __m512i c1, __mmask64 keep) {
    const __m512i table = nibble_table(), weights = _mm512_set1_epi16(0x0110);
    const __m512i w0 = _mm512_maddubs_epi16(_mm512_permutexvar_epi8(c0, table), weights);
    const __m512i w1 = _mm512_maddubs_epi16(_mm512_permutexvar_epi8(c1, table), weights);
    // The low byte of every word of w0, then of w1.
    alignas(64) static const unsigned char kEven[64] = {
        0,  2,  4,  6,  8,  10, 12,  14,  16,  18,  20,  22,  24,  26,  28,  30,  32,  34,  36,  38, 40, 42,
        44, 46, 48, 50, 52, 54, 56,  58,  60,  62,  64,  66,  68,  70,  72,  74,  76,  78,  80,  82, 84, 86,
        88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 124, 126};
    _mm512_mask_storeu_epi8(out, keep, _mm512_permutex2var_epi8(w0, _mm512_load_si512(kEven), w1));
}

// The 64 digits of up to 32 bytes (`keep` says which are stored). Each
// quadword takes four bytes; multishift puts the high nibble of byte k in
// digit 2k and the low one in digit 2k + 1 (with two stray bits above,
// which the table, four copies of the digits, ignores).
TQV_ALWAYS_INLINE void store_digits(char* out, __m256i bytes, __mmask64 keep) {
    alignas(64) static const char kDigits[65] = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
    const __m512i shifts = _mm512_set1_epi64(0x181c1014080c0004);
    const __m512i nibbles = _mm512_multishift_epi64_epi8(shifts, _mm512_cvtepu32_epi64(bytes));
    _mm512_mask_storeu_epi8(out, keep, _mm512_permutexvar_epi8(nibbles, _mm512_load_si512(kDigits)));
}

// 0x80 for each of the 128 ASCII characters that is no hex digit, 0 for the
// digits, in two registers for vpermi2b.
TQV_ALWAYS_INLINE void non_digit_table(__m512i& low, __m512i& high) {
    alignas(64) static const unsigned char kTable[128] = {
#define X 0x80
        X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
        X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, X, X, X, X, X, X,
        X, 0, 0, 0, 0, 0, 0, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
        X, 0, 0, 0, 0, 0, 0, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
#undef X
    };
    low = _mm512_load_si512(kTable);
    high = _mm512_load_si512(kTable + 64);
}

// Folds the verdict on 64 characters into `flags`, whose top bits end up set
// in every lane that saw a character that is no hex digit: the table's mark
// for the low seven bits, or the character's own top bit.
TQV_ALWAYS_INLINE __m512i fold(__m512i flags, __m512i c, __m512i low, __m512i high) {
    return _mm512_ternarylogic_epi64(flags, _mm512_permutex2var_epi8(low, c, high), c, 0xfe); // a | b | c
}

// The 64 characters that end one character before those of c: the last of
// p, then c's first 63, in one two-register permute.
TQV_ALWAYS_INLINE __m512i after(__m512i p, __m512i c) {
    alignas(64) static const unsigned char kAfter[64] = {
        63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,
        85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106,
        107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126};
    return _mm512_permutex2var_epi8(p, _mm512_load_si512(kAfter), c);
}

// The block operations of the scan and the single-pass decode
// (hex_decode_pass.h): aligned blocks of 256 characters in four registers,
// with the look-ups of this file.
template <bool Watched>
struct BlockOps {
    static constexpr std::size_t kChars = 256;
    struct Block {
        __m512i c0, c1, c2, c3; // named, not an array, which GCC would copy through memory
    };
    // The top bit set in every lane that saw a character that is no digit.
    using Flags = __m512i;

    static TQV_ALWAYS_INLINE Block digits() {
        const __m512i d = _mm512_set1_epi8('0');
        return {d, d, d, d};
    }
    static TQV_ALWAYS_INLINE bool ends(const Block& b) {
        return zero_lanes<Watched>(_mm512_min_epu8(_mm512_min_epu8(b.c0, b.c1), _mm512_min_epu8(b.c2, b.c3))) != 0;
    }
    // The whole block at once, past the terminator too: valgrind, which
    // sees where a text's memory ends, cannot run this path.
    TQV_WHOLE_BLOCK_SCAN static TQV_ALWAYS_INLINE bool load(Block& b, const char* p) {
        b = {_mm512_load_si512(p), _mm512_load_si512(p + 64), _mm512_load_si512(p + 128), _mm512_load_si512(p + 192)};
        return ends(b);
    }
    TQV_WHOLE_BLOCK_SCAN static TQV_ALWAYS_INLINE bool load_head(Block& b, const char* p, std::size_t before) {
        b = {with_digits(_mm512_load_si512(p), lanes_from(before, 0)),
             with_digits(_mm512_load_si512(p + 64), lanes_from(before, 64)),
             with_digits(_mm512_load_si512(p + 128), lanes_from(before, 128)),
             with_digits(_mm512_load_si512(p + 192), lanes_from(before, 192))};
        return ends(b);
    }
    static TQV_ALWAYS_INLINE std::size_t first_zero(const Block& b) {
        if (const std::uint64_t z = zero_lanes<Watched>(b.c0)) return static_cast<std::size_t>(__builtin_ctzll(z));
        if (const std::uint64_t z = zero_lanes<Watched>(b.c1)) return 64 + static_cast<std::size_t>(__builtin_ctzll(z));
        if (const std::uint64_t z = zero_lanes<Watched>(b.c2))
            return 128 + static_cast<std::size_t>(__builtin_ctzll(z));
        return 192 + static_cast<std::size_t>(__builtin_ctzll(zero_lanes<Watched>(b.c3)));
    }
    static TQV_ALWAYS_INLINE __m512i no_flags() { return _mm512_setzero_si512(); }
    static TQV_ALWAYS_INLINE void check(__m512i& flags, const Block& b) {
        __m512i low, high;
        non_digit_table(low, high);
        flags = fold(fold(fold(fold(flags, b.c0, low, high), b.c1, low, high), b.c2, low, high), b.c3, low, high);
    }
    static TQV_ALWAYS_INLINE void check_below(__m512i& flags, const Block& b, std::size_t end) {
        __m512i low, high;
        non_digit_table(low, high);
        flags = _mm512_mask_mov_epi8(flags, lanes_from(end, 0), fold(flags, b.c0, low, high));
        flags = _mm512_mask_mov_epi8(flags, lanes_from(end, 64), fold(flags, b.c1, low, high));
        flags = _mm512_mask_mov_epi8(flags, lanes_from(end, 128), fold(flags, b.c2, low, high));
        flags = _mm512_mask_mov_epi8(flags, lanes_from(end, 192), fold(flags, b.c3, low, high));
    }
    static TQV_ALWAYS_INLINE std::uint32_t bad(__m512i flags) {
        const std::uint64_t flagged = _mm512_movepi8_mask(flags);
        return static_cast<std::uint32_t>(flagged | (flagged >> 32));
    }
    template <bool Odd>
    static TQV_ALWAYS_INLINE void decode(std::uint8_t* out, const Block& b, const Block& p) {
        const __mmask64 all = ~__mmask64{0};
        if constexpr (Odd) {
            store_bytes(out, after(p.c3, b.c0), after(b.c0, b.c1), all);
            store_bytes(out + 64, after(b.c1, b.c2), after(b.c2, b.c3), all);
        } else {
            store_bytes(out, b.c0, b.c1, all);
            store_bytes(out + 64, b.c2, b.c3, all);
        }
    }
    template <bool Odd>
    static TQV_ALWAYS_INLINE void decode_range(std::uint8_t* out, std::ptrdiff_t at, const Block& b, const Block& p,
                                               std::size_t from, std::size_t to) {
        const ByteRange range(out, at, from, to);
        if constexpr (Odd) {
            store_bytes(range.at(0), after(p.c3, b.c0), after(b.c0, b.c1), range.keep(0));
            store_bytes(range.at(1), after(b.c1, b.c2), after(b.c2, b.c3), range.keep(1));
        } else {
            store_bytes(range.at(0), b.c0, b.c1, range.keep(0));
            store_bytes(range.at(1), b.c2, b.c3, range.keep(1));
        }
    }
};

} // namespace

TQV_HEX_BLOCK_PASSES(BlockOps)

void decode(std::uint8_t* out, const char* in, std::size_t n) { decode_digits<store_bytes>(out, in, n); }

void encode(char* out, const std::uint8_t* in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        store_digits(out + 2 * i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), ~__mmask64{0});
    if (i < n) {
        const auto rest = static_cast<__mmask32>(first_lanes(n - i));
        store_digits(out + 2 * i, _mm256_maskz_loadu_epi8(rest, in + i), first_lanes(2 * (n - i)));
    }
}

} // namespace tqv::hex::avx512_vbmi
