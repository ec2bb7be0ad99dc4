// The AVX2 hex kernels: 32 characters per register, in-register look-ups
// (vpshufb) and arithmetic only. Texts shorter than one register go to the
// portable kernels; longer ones end with one register that overlaps the one
// before, so nothing is read or written outside the text. The scans of
// zero-terminated texts read aligned registers, each of which holds some
// of the text.
#include <immintrin.h>

#include "hex_decode_pass.h"
#include "hex_kernels.h"

namespace tqv::hex::avx2 {
namespace {

// All ones in the lanes i < count (count -128..127). Lane i of the index holds
// i. (No vector constants at namespace scope: their initialisation would
// run AVX2 code on every CPU.)
TQV_ALWAYS_INLINE __m256i lanes_below(int count) {
    const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(count)), index);
}

TQV_WHOLE_BLOCK_SCAN TQV_ALWAYS_INLINE __m256i load_block(const char* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

// Nonzero in each lane that holds a hex digit, zero elsewhere: the class of
// its low nibble (bit 0: 0..9, bit 1: 1..6) and that of its high nibble
// (bit 0: 3, the digits; bit 1: 4 or 6, the letters) must share a bit.
// vpshufb gives 0 for an index with its top bit set, so a character from
// 0x80 up has no class.
TQV_ALWAYS_INLINE __m256i digit_class(__m256i c) {
    const __m256i low = _mm256_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 3, 3, 3, 1, 1, 1,
                                         0, 0, 0, 0, 0, 0);
    const __m256i high = _mm256_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 2, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0);
    const __m256i h = _mm256_and_si256(_mm256_srli_epi16(c, 4), _mm256_set1_epi8(0x0f));
    return _mm256_and_si256(_mm256_shuffle_epi8(low, c), _mm256_shuffle_epi8(high, h));
}

// The nibble values of 32 checked hex digits. c & 0x4f leaves 0..9 for the
// digits and 0x41..0x46 for the letters, which 0x37 less takes to 10..15;
// for the digits that difference wraps round to above 0xc0.
TQV_ALWAYS_INLINE __m256i nibbles(__m256i c) {
    const __m256i d = _mm256_and_si256(c, _mm256_set1_epi8(0x4f));
    return _mm256_min_epu8(d, _mm256_sub_epi8(d, _mm256_set1_epi8(0x37)));
}

// 16 words, each (first digit << 4) | second digit, from 32 digits.
TQV_ALWAYS_INLINE __m256i digit_pairs(__m256i c) { return _mm256_maddubs_epi16(nibbles(c), _mm256_set1_epi16(0x0110)); }

TQV_ALWAYS_INLINE __m256i digit_pairs(const char* in) {
    return digit_pairs(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
}

// 32 bytes from the 64 digits of two registers.
TQV_ALWAYS_INLINE void decode32(std::uint8_t* out, __m256i c0, __m256i c1) {
    const __m256i packed = _mm256_packus_epi16(digit_pairs(c0), digit_pairs(c1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(packed, 0xd8));
}

// The 32 characters that end one character before those of c: the last of
// p, then c's first 31.
TQV_ALWAYS_INLINE __m256i after(__m256i p, __m256i c) {
    return _mm256_alignr_epi8(c, _mm256_permute2x128_si256(p, c, 0x21), 15);
}

// 16 bytes from 32 digits.
TQV_ALWAYS_INLINE void decode16(std::uint8_t* out, const char* in) {
    const __m256i w = digit_pairs(in);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(w, w), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
}

// 32 bytes from 64 digits.
TQV_ALWAYS_INLINE void decode32(std::uint8_t* out, const char* in) {
    decode32(out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)),
             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)));
}

// "0123456789ABCDEF" in both halves, for vpshufb.
TQV_ALWAYS_INLINE __m256i digit_table() {
    return _mm256_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F', '0', '1',
                            '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
}

// 32 digits from 16 bytes.
TQV_ALWAYS_INLINE void encode16(char* out, const std::uint8_t* in) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i low = _mm_set1_epi8(0x0f);
    const __m128i table = _mm256_castsi256_si128(digit_table());
    const __m128i hi = _mm_shuffle_epi8(table, _mm_and_si128(_mm_srli_epi16(x, 4), low));
    const __m128i lo = _mm_shuffle_epi8(table, _mm_and_si128(x, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(hi, lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(hi, lo));
}

// 64 digits from 32 bytes. The quarters are reordered first (bytes 0-7 and
// 16-23 in the low half) so that the in-half interleaves come out in order.
TQV_ALWAYS_INLINE void encode32(char* out, const std::uint8_t* in) {
    const __m256i x = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), 0xd8);
    const __m256i low = _mm256_set1_epi8(0x0f);
    const __m256i hi = _mm256_shuffle_epi8(digit_table(), _mm256_and_si256(_mm256_srli_epi16(x, 4), low));
    const __m256i lo = _mm256_shuffle_epi8(digit_table(), _mm256_and_si256(x, low));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi8(hi, lo));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_unpackhi_epi8(hi, lo));
}

// 32 checked hex digits as upper case: the letters, which alone have the
// 0x40 bit, lose their 0x20 bit.
TQV_ALWAYS_INLINE void upper32(char* out, const char* in) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i lower = _mm256_and_si256(_mm256_srli_epi16(c, 1), _mm256_set1_epi8(0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_andnot_si256(lower, c));
}

// The block operations of the scan and the single-pass decode
// (hex_decode_pass.h): aligned blocks of 128 characters in four registers.
// The registers are named, not an array, which GCC would copy through
// memory.
template <bool Watched>
struct BlockOps {
    static constexpr std::size_t kChars = 128;
    struct Block {
        __m256i c0, c1, c2, c3;
    };
    using Flags = __m256i; // the lowest class seen: 0 after a bad digit

    static TQV_ALWAYS_INLINE __m256i head1(__m256i c, int before) {
        return _mm256_blendv_epi8(c, _mm256_set1_epi8('0'), lanes_below(before));
    }
    static TQV_ALWAYS_INLINE Block digits() {
        const __m256i d = _mm256_set1_epi8('0');
        return {d, d, d, d};
    }
    // The lane of c's first zero byte, or 32. The count of trailing zero
    // bits, which the text alone decides (the lanes above the first zero
    // may lie outside the text's memory), and not the mask, which those
    // lanes share, is what the tests compare; the empty asm keeps the
    // compiler from testing the mask instead.
    static TQV_ALWAYS_INLINE std::uint32_t zero_at(__m256i c) {
        auto z = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, _mm256_setzero_si256())));
        ct::declassify_when<Watched>(&z);
        std::uint32_t lane = _tzcnt_u32(z);
        __asm__("" : "+r"(lane));
        return lane;
    }
    // Register by register, each tested for a zero byte before the next is
    // read: the text's memory may end with its terminator, so no register
    // that lies wholly after it is read. The registers after the one that
    // holds it are zero. At that end the block is read again, through an
    // address the compiler cannot follow, so that the loop's registers need
    // not reach the code after the loop (carrying them there cost the loop a
    // sixth of its speed).
    TQV_WHOLE_BLOCK_SCAN static TQV_ALWAYS_INLINE bool load(Block& b, const char* p) {
        for (int k = 0; k < 4; ++k) {
            if (zero_at(load_block(p + 32 * k)) < 32) {
                __asm__("" : "+r"(p));
                const __m256i z = _mm256_setzero_si256();
                b = {load_block(p), k >= 1 ? load_block(p + 32) : z, k >= 2 ? load_block(p + 64) : z,
                     k >= 3 ? load_block(p + 96) : z};
                return true;
            }
        }
        b = {load_block(p), load_block(p + 32), load_block(p + 64), load_block(p + 96)};
        return false;
    }
    // Register k of the first block, which holds the text's first character
    // at `before`: its lanes before the text are '0', and if it lies wholly
    // before the text it is not read.
    TQV_WHOLE_BLOCK_SCAN static TQV_ALWAYS_INLINE __m256i head_part(const char* p, int k, std::size_t before) {
        if (static_cast<std::size_t>(32 * k + 32) <= before) return _mm256_set1_epi8('0');
        return head1(load_block(p + 32 * k), static_cast<int>(before) - 32 * k);
    }
    // As load, for the first block; a register wholly before the text holds
    // no zero byte.
    TQV_WHOLE_BLOCK_SCAN static TQV_ALWAYS_INLINE bool load_head(Block& b, const char* p, std::size_t before) {
        const __m256i z = _mm256_setzero_si256();
        const __m256i c0 = head_part(p, 0, before);
        if (before < 32 && zero_at(c0) < 32) {
            b = {c0, z, z, z};
            return true;
        }
        const __m256i c1 = head_part(p, 1, before);
        if (before < 64 && zero_at(c1) < 32) {
            b = {c0, c1, z, z};
            return true;
        }
        const __m256i c2 = head_part(p, 2, before);
        if (before < 96 && zero_at(c2) < 32) {
            b = {c0, c1, c2, z};
            return true;
        }
        const __m256i c3 = head_part(p, 3, before);
        b = {c0, c1, c2, c3};
        return zero_at(c3) < 32;
    }
    static TQV_ALWAYS_INLINE std::size_t first_zero(const Block& b) {
        if (const std::uint32_t lane = zero_at(b.c0); lane < 32) return lane;
        if (const std::uint32_t lane = zero_at(b.c1); lane < 32) return 32 + lane;
        if (const std::uint32_t lane = zero_at(b.c2); lane < 32) return 64 + lane;
        return 96 + zero_at(b.c3);
    }
    static TQV_ALWAYS_INLINE __m256i no_flags() { return _mm256_set1_epi8(-1); }
    static TQV_ALWAYS_INLINE void check(__m256i& good, const Block& b) {
        good = _mm256_min_epu8(good, _mm256_min_epu8(_mm256_min_epu8(digit_class(b.c0), digit_class(b.c1)),
                                                     _mm256_min_epu8(digit_class(b.c2), digit_class(b.c3))));
    }
    // The class of c, or all ones in the lanes from `end` on.
    static TQV_ALWAYS_INLINE __m256i class_below(__m256i c, int end) {
        return _mm256_or_si256(digit_class(c), _mm256_andnot_si256(lanes_below(end), _mm256_set1_epi8(-1)));
    }
    static TQV_ALWAYS_INLINE void check_below(__m256i& good, const Block& b, std::size_t end) {
        const int n = static_cast<int>(end);
        good = _mm256_min_epu8(good,
                               _mm256_min_epu8(_mm256_min_epu8(class_below(b.c0, n), class_below(b.c1, n - 32)),
                                               _mm256_min_epu8(class_below(b.c2, n - 64), class_below(b.c3, n - 96))));
    }
    static TQV_ALWAYS_INLINE std::uint32_t bad(__m256i good) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(good, _mm256_setzero_si256())));
    }
    template <bool Odd>
    static TQV_ALWAYS_INLINE void decode(std::uint8_t* out, const Block& b, const Block& p) {
        if constexpr (Odd) {
            decode32(out, after(p.c3, b.c0), after(b.c0, b.c1));
            decode32(out + 32, after(b.c1, b.c2), after(b.c2, b.c3));
        } else {
            decode32(out, b.c0, b.c1);
            decode32(out + 32, b.c2, b.c3);
        }
    }
};

} // namespace

TQV_HEX_BLOCK_PASSES(BlockOps)

void decode(std::uint8_t* out, const char* in, std::size_t n) {
    if (n < 16) return portable::decode(out, in, n);
    if (n < 32) {
        decode16(out, in);
        decode16(out + n - 16, in + 2 * (n - 16));
        return;
    }
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) decode32(out + i, in + 2 * i);
    if (i < n) decode32(out + n - 32, in + 2 * (n - 32));
}

void encode(char* out, const std::uint8_t* in, std::size_t n) {
    if (n < 16) return portable::encode(out, in, n);
    if (n < 32) {
        encode16(out, in);
        encode16(out + 2 * (n - 16), in + n - 16);
        return;
    }
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) encode32(out + 2 * i, in + i);
    if (i < n) encode32(out + 2 * (n - 32), in + n - 32);
}

void copy_upper(char* out, const char* in, std::size_t nChars) {
    if (nChars < 32) return portable::copy_upper(out, in, nChars);
    std::size_t i = 0;
    for (; i + 32 <= nChars; i += 32) upper32(out + i, in + i);
    if (i < nChars) upper32(out + nChars - 32, in + nChars - 32);
}

} // namespace tqv::hex::avx2
