// The portable hex kernels: eight characters at a time in 64-bit words
// (SWAR), for any CPU, and for the short ends of texts on the wider paths.
#include <cstring>

#include "hex_decode_pass.h"
#include "hex_kernels.h"
#include "wipe.h"

namespace tqv::hex::portable {
namespace {

using u64 = std::uint64_t;

// A byte repeated in every lane of a word.
constexpr u64 rep(unsigned b) { return 0x0101010101010101ull * b; }
constexpr u64 kHigh = rep(0x80);

// Little-endian loads and stores keep character 0 in the lowest lane on any
// host; compilers turn them into single moves.
u64 load_le64(const void* p) {
    unsigned char b[8];
    std::memcpy(b, p, 8);
    u64 v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

void store_le64(void* p, u64 v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    std::memcpy(p, b, 8);
}

// The aligned word at p, character 0 lowest, for the scan: a plain load,
// not memcpy, which could become a library call that sanitizers check.
using AliasedWord = u64 __attribute__((may_alias));
TQV_WHOLE_BLOCK_SCAN u64 load_aligned_le64(const char* p) {
    const u64 v = *reinterpret_cast<const AliasedWord*>(p);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(v);
#else
    return v;
#endif
}

// Per lane, 0x80 where lo <= c <= hi, else 0; c below 0x80 in every lane, so
// no carry or borrow crosses lanes.
u64 in_range(u64 c, unsigned lo, unsigned hi) { return ((c + rep(0x80 - lo)) & (rep(0x80 + hi) - c)) & kHigh; }

// The nibble values of eight hex digits, in their lanes.
u64 nibbles(u64 x) {
    const u64 ascii = x & ~kHigh;
    const u64 letter = in_range(ascii | rep(0x20), 'a', 'f');
    // '0'..'9' -> low nibble; 'a'..'f' and 'A'..'F' -> low nibble (1..6) + 9.
    return (ascii & rep(0x0f)) + (letter >> 7) * 9;
}

// 0x80 in the lowest zero lane of x (and maybe in lanes above it).
u64 zero_lanes(u64 x) { return (x - rep(1)) & ~x & kHigh; }

// Packs eight nibble lanes (first digit lowest) into four bytes.
std::uint32_t pack(u64 v) {
    // (first << 4) | second in the low byte of each pair of lanes; a lane
    // above 15 (from a character that is no digit) spoils only its own byte.
    u64 p = ((v << 4) | (v >> 8)) & 0x00ff00ff00ff00ffull;
    p = (p | (p >> 8)) & 0x0000ffff0000ffffull;
    return static_cast<std::uint32_t>(p | (p >> 16));
}

// Spreads four bytes into eight upper-case digits, first byte's high digit
// lowest.
u64 spread(std::uint32_t x) {
    u64 y = x;
    y = (y | (y << 16)) & 0x0000ffff0000ffffull;
    y = (y | (y << 8)) & 0x00ff00ff00ff00ffull;
    const u64 n = ((y >> 4) & 0x000f000f000f000full) | ((y & 0x000f000f000f000full) << 8);
    // n + '0', plus 7 more for 10..15 so that they become 'A'..'F'.
    return n + rep('0') + (((n + rep(0x76)) >> 7) & rep(1)) * 7;
}

std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

void store_le32(std::uint8_t* p, std::uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    // One store: the single-pass decode's loop is not one that compilers
    // turn a byte loop back into a word for.
    std::memcpy(p, &v, 4);
}

// The block operations of the single-pass decode (hex_decode_pass.h): one
// aligned word, so that no load reaches past the word of the terminator.
template <bool Watched>
struct WordOps {
    static constexpr std::size_t kChars = 8;
    using Block = u64;
    using Flags = u64; // 0x80 in each lane that saw a character that is no digit

    // The lanes i < k of a word (k public, 0..8).
    static u64 below(std::size_t k) { return k == 0 ? 0 : ~u64{0} >> (64 - 8 * k); }

    // One word: the one that holds the text's first character, or its
    // terminator, overlaps the text.
    TQV_WHOLE_BLOCK_SCAN static bool load(u64& x, const char* p) {
        x = load_aligned_le64(p);
        return ends(x);
    }
    // The lanes before the text are cleared, then set to '0'. The empty asm
    // keeps the compiler from merging the two steps into x ^ ((x ^ '0') &
    // mask), in which a memory checker would see those lanes, which may lie
    // outside the text's memory, still deciding the result.
    TQV_WHOLE_BLOCK_SCAN static bool load_head(u64& x, const char* p, std::size_t before) {
        u64 text = load_aligned_le64(p) & ~below(before);
        __asm__("" : "+r"(text));
        x = text | (rep('0') & below(before));
        return ends(x);
    }
    static u64 digits() { return rep('0'); }
    // Whether x holds a zero byte. The lanes above the lowest zero one may
    // lie outside the text's memory, and the test must not depend on them.
    // On x86-64 it is bsf's zero flag: valgrind knows that flag clear as
    // soon as one bit that it knows is set, where it may judge a plain test
    // on every bit of the word (when the flags are worked out apart from the
    // jump).
    static bool ends(u64 x) {
        u64 zero = zero_lanes(x);
        ct::declassify_when<Watched>(&zero);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        u64 lowest;
        bool none;
        __asm__("bsfq %2, %0" : "=r"(lowest), "=@ccz"(none) : "rm"(zero));
        return !none;
#else
        return zero != 0;
#endif
    }
    // Counting the trailing zero bits looks at the lowest zero lane and
    // those below it alone.
    static std::size_t first_zero(u64 x) {
        u64 zero = zero_lanes(x);
        ct::declassify_when<Watched>(&zero);
        return static_cast<std::size_t>(__builtin_ctzll(zero) / 8);
    }
    static u64 no_flags() { return 0; }
    // The top bit of each lane of flags is set by a character that is no
    // hex digit; the low bits are left unmasked, which saves the loop two
    // steps.
    static u64 bad_unmasked(u64 x) {
        const u64 ascii = x & ~kHigh;
        const u64 lo = rep(0x80 - '0'), hi = rep(0x80 + '9');
        const u64 letters = ascii | rep(0x20);
        const u64 digit = (ascii + lo) & (hi - ascii);
        const u64 letter = (letters + rep(0x80 - 'a')) & (rep(0x80 + 'f') - letters);
        return x | ~(digit | letter);
    }
    static void check(u64& flags, u64 x) { flags |= bad_unmasked(x); }
    static void check_below(u64& flags, u64 x, std::size_t end) { flags |= bad_unmasked(x) & below(end); }
    static std::uint32_t bad(u64 flags) {
        flags &= kHigh;
        return static_cast<std::uint32_t>((flags | (flags >> 32)) >> 7);
    }
    template <bool Odd>
    static void decode(std::uint8_t* out, u64 x, u64 prev) {
        // Shifted by one lane, the last character of the word before first.
        if constexpr (Odd) x = (x << 8) | (prev >> 56);
        store_le32(out, pack(nibbles(x)));
    }
};

} // namespace

TQV_HEX_BLOCK_PASSES(WordOps)

void decode(std::uint8_t* out, const char* in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) store_le32(out + i, pack(nibbles(load_le64(in + 2 * i))));
    if (i < n) {
        // The last one to three bytes: pad a copy with zero digits.
        char tail[8];
        std::memset(tail, '0', sizeof tail);
        std::memcpy(tail, in + 2 * i, 2 * (n - i));
        std::uint8_t bytes[4];
        store_le32(bytes, pack(nibbles(load_le64(tail))));
        std::memcpy(out + i, bytes, n - i);
        secure_wipe(tail);
        secure_wipe(bytes);
    }
}

void encode(char* out, const std::uint8_t* in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) store_le64(out + 2 * i, spread(load_le32(in + i)));
    if (i < n) {
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        std::memcpy(bytes, in + i, n - i);
        char digits[8];
        store_le64(digits, spread(load_le32(bytes)));
        std::memcpy(out + 2 * i, digits, 2 * (n - i));
        secure_wipe(bytes);
        secure_wipe(digits);
    }
}

void copy_upper(char* out, const char* in, std::size_t nChars) {
    // Of the hex digits only the letters have the 0x40 bit; clearing their
    // 0x20 bit makes them upper case.
    std::size_t i = 0;
    for (; i + 8 <= nChars; i += 8) {
        const u64 x = load_le64(in + i);
        store_le64(out + i, x & ~((x >> 1) & rep(0x20)));
    }
    for (; i < nChars; ++i) {
        const unsigned c = static_cast<unsigned char>(in[i]);
        out[i] = static_cast<char>(c & ~((c >> 1) & 0x20u));
    }
}

} // namespace tqv::hex::portable
