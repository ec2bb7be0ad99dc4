// ECB for inputs of a few blocks, in AVX2 instructions on every x86 path:
// eight blocks side by side, one in each 32-bit lane, through the rounds of
// des_serial_core.h in the same frames. A box's six inputs pick, by their top three bits, one of
// the eight words of the box's table (vpermd) and, by their low three, one
// nibble of that word (vpsrlvd): the box's four outputs. The eight nibbles
// make one word, whose bits then move to the places that P and the frame
// give them: one shift and one mask for each distance that some bit moves.
// About a hundred instructions a round for eight blocks, where the serial
// kernels (des_serial_lanes.h) take some forty for one. A register permute and
// a shift by a secret count take the same time for every value, and no
// address depends on a secret.
#include "des_serial.h"

#include <immintrin.h>

#include <array>
#include <cstring>

#include "des_permutations.h"
#include "des_sbox_values.h"
#include "des_serial_core.h"
#include "des_tables.h"
#include "wipe.h"

namespace tqv::des {
namespace {

// Box b's nibble sits at bits 4 * kSlot[b] .. 4 * kSlot[b] + 3 of the
// word, nibble bit n holding the box's output bit kOrder[b][n] (0 = its
// first). Any layout works; tools/lane-layout/lane_layout.py found this
// one, which leaves ten distances.
constexpr int kSlot[8] = {0, 3, 6, 5, 4, 7, 2, 1};
constexpr int kOrder[8][4] = {{0, 1, 3, 2}, {2, 0, 1, 3}, {3, 0, 1, 2}, {2, 3, 1, 0},
                              {1, 2, 0, 3}, {1, 0, 3, 2}, {2, 0, 1, 3}, {0, 3, 1, 2}};

// The word bit that holds output bit j of `box`.
constexpr int word_bit(int box, int j) {
    for (int n = 0; n < 4; ++n)
        if (kOrder[box][n] == j) return 4 * kSlot[box] + n;
    return -1;
}

struct Move {
    int distance;       // left if positive
    std::uint32_t mask; // the bits it moves, in their new places
};

constexpr int move_count() {
    bool seen[64] = {};
    int count = 0;
    for (int q = 0; q < 32; ++q) {
        const int d = round_output_place(q) - word_bit(q / 4, q % 4) + 32;
        if (!seen[d]) ++count;
        seen[d] = true;
    }
    return count;
}

constexpr std::array<Move, move_count()> make_moves() {
    std::array<Move, move_count()> moves{};
    int count = 0;
    for (int q = 0; q < 32; ++q) {
        const int d = round_output_place(q) - word_bit(q / 4, q % 4);
        int m = 0;
        while (m < count && moves[m].distance != d) ++m;
        if (m == count) moves[count++].distance = d;
        moves[m].mask |= std::uint32_t{1} << round_output_place(q);
    }
    return moves;
}

constexpr auto kMoves = make_moves();

// Every output bit is moved once, to a place of its own.
constexpr bool moves_cover_every_place() {
    std::uint32_t all = 0;
    for (const Move& m : kMoves) {
        if ((all & m.mask) != 0) return false;
        all |= m.mask;
    }
    return all == 0xffffffffu;
}
static_assert(moves_cover_every_place());

// Word w of box b's table: the nibbles of inputs 8w .. 8w + 7, input 8w + e
// at bits 4e .. 4e + 3.
struct alignas(32) BoxWords {
    std::uint32_t word[8];
};

constexpr std::array<BoxWords, 8> make_tables() {
    std::array<BoxWords, 8> t{};
    for (int box = 0; box < 8; ++box)
        for (int six = 0; six < 64; ++six)
            for (int n = 0; n < 4; ++n) {
                const std::uint32_t bit = (sbox::sbox_value(box, six) >> (3 - kOrder[box][n])) & 1u;
                t[box].word[six / 8] |= bit << (4 * (six % 8) + n);
            }
    return t;
}

alignas(32) constexpr std::array<BoxWords, 8> kTables = make_tables();

TQV_ALWAYS_INLINE __m256i broadcast(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }

// Box `Box`'s four outputs for all eight lanes, in the box's slot.
template <int Box>
TQV_ALWAYS_INLINE __m256i box_nibble(__m256i u, __m256i t) {
    const __m256i frame = Box % 2 == 0 ? u : t;
    constexpr int low = 8 * frame_byte(Box); // the inputs are bits low + 2 .. low + 7
    // vpermd reads only the low three bits of each index.
    const __m256i index = _mm256_srli_epi32(frame, low + 5);
    __m256i count = frame; // four times the low three inputs
    if constexpr (low != 0) count = _mm256_srli_epi32(frame, low);
    count = _mm256_and_si256(count, broadcast(0x1c));
    const __m256i words =
        _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(kTables[Box].word)), index);
    const __m256i nibble = _mm256_and_si256(_mm256_srlv_epi32(words, count), broadcast(15));
    if constexpr (kSlot[Box] == 0)
        return nibble;
    else
        return _mm256_slli_epi32(nibble, 4 * kSlot[Box]);
}

template <int M>
TQV_ALWAYS_INLINE __m256i moved(__m256i word) {
    constexpr Move m = kMoves[M];
    __m256i shifted = word;
    if constexpr (m.distance > 0) shifted = _mm256_slli_epi32(word, m.distance);
    if constexpr (m.distance < 0) shifted = _mm256_srli_epi32(word, -m.distance);
    return _mm256_and_si256(shifted, broadcast(m.mask));
}

// The OR of terms Lo .. Hi - 1 as a tree, so that the round's chain stays
// short; term is called as term.template operator()<I>().
template <int Lo, int Hi, typename Term>
TQV_ALWAYS_INLINE __m256i or_tree(const Term& term) {
    if constexpr (Hi - Lo == 1) {
        return term.template operator()<Lo>();
    } else {
        constexpr int mid = (Lo + Hi) / 2;
        return _mm256_or_si256(or_tree<Lo, mid>(term), or_tree<mid, Hi>(term));
    }
}

TQV_ALWAYS_INLINE __m256i f_of(__m256i u, __m256i t) {
    const __m256i word = or_tree<0, 8>([&]<int Box>() { return box_nibble<Box>(u, t); });
    return or_tree<0, static_cast<int>(kMoves.size())>([&]<int M>() { return moved<M>(word); });
}

// a ^= f(b, K) in every lane; k as in des_serial_core.h.
TQV_ALWAYS_INLINE void round(__m256i& a, __m256i b, const std::uint32_t* k) {
    const __m256i u = _mm256_xor_si256(b, broadcast(k[0]));
    const __m256i turned = _mm256_or_si256(_mm256_srli_epi32(b, kTFrameShift), _mm256_slli_epi32(b, 32 - kTFrameShift));
    const __m256i t = _mm256_xor_si256(turned, broadcast(k[1]));
    a = _mm256_xor_si256(a, f_of(u, t));
}

// Halves of eight blocks, one block in each lane, as the permutations take
// them.
using Halves = std::uint32_t __attribute__((vector_size(32)));

TQV_ALWAYS_INLINE __m256i as_m256i(Halves h) { return reinterpret_cast<__m256i>(h); }
TQV_ALWAYS_INLINE Halves as_halves(__m256i v) { return reinterpret_cast<Halves>(v); }

TQV_ALWAYS_INLINE __m256i big_endian_words(__m256i v) {
    const __m256i order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4,
                                           11, 10, 9, 8, 15, 14, 13, 12);
    return _mm256_shuffle_epi8(v, order);
}

// Eight blocks' halves, one block in each lane, after IP and in the frame
// of the rounds. The lanes hold blocks 0, 1, 4, 5, 2, 3, 6, 7, the order in
// which the shuffles leave them and store_group takes them back.
TQV_ALWAYS_INLINE void load_group(const std::uint8_t* in, __m256i& l, __m256i& r) {
    const __m256 first =
        _mm256_castsi256_ps(big_endian_words(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in))));
    const __m256 second =
        _mm256_castsi256_ps(big_endian_words(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32))));
    Halves hi = as_halves(_mm256_castps_si256(_mm256_shuffle_ps(first, second, 0x88)));
    Halves lo = as_halves(_mm256_castps_si256(_mm256_shuffle_ps(first, second, 0xdd)));
    initial_permutation(hi, lo);
    l = as_m256i((hi >> kStateRotation) | (hi << (32 - kStateRotation)));
    r = as_m256i((lo >> kStateRotation) | (lo << (32 - kStateRotation)));
}

TQV_ALWAYS_INLINE void store_group(std::uint8_t* out, __m256i l, __m256i r) {
    Halves hi = as_halves(l), lo = as_halves(r);
    hi = (hi << kStateRotation) | (hi >> (32 - kStateRotation));
    lo = (lo << kStateRotation) | (lo >> (32 - kStateRotation));
    final_permutation(hi, lo);
    const __m256i blocks03 = _mm256_unpacklo_epi32(as_m256i(hi), as_m256i(lo));
    const __m256i blocks47 = _mm256_unpackhi_epi32(as_m256i(hi), as_m256i(lo));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), big_endian_words(blocks03));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), big_endian_words(blocks47));
}

// N groups of eight blocks, in place or not. A round is a chain whose ends
// are narrow (the frames, the last ORs); a second group's round fills them.
template <int N>
TQV_ALWAYS_INLINE void groups(std::uint8_t* out, const std::uint8_t* in, const TdeaSchedule& schedule) {
    __m256i l[N], r[N];
    for (int g = 0; g < N; ++g) load_group(in + 64 * g, l[g], r[g]);
    serial::tdea_rounds(l, r, schedule, [](__m256i& a, __m256i b, const std::uint32_t* k) { round(a, b, k); });
    for (int g = 0; g < N; ++g) store_group(out + 64 * g, l[g], r[g]);
}

} // namespace

void ecb_lanes_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    for (; blocks >= 16; blocks -= 16, in += 128, out += 128) groups<2>(out, in, schedule);
    if (blocks == 0) return;
    // The rest, up to fifteen blocks, goes through a buffer with idle lanes.
    alignas(32) std::uint8_t buffer[128] = {};
    std::memcpy(buffer, in, 8 * blocks);
    if (blocks > 8)
        groups<2>(buffer, buffer, schedule);
    else
        groups<1>(buffer, buffer, schedule);
    std::memcpy(out, buffer, 8 * blocks);
    secure_wipe(buffer, sizeof buffer);
}

} // namespace tqv::des
