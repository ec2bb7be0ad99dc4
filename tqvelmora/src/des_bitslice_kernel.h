// The bitsliced Triple-DES kernel, written once over a word type and
// compiled by each path's source file with its own gates (O below):
//
//   O::V                one word; 64 * O::kLanes blocks make a batch, lane
//                       i of word j holding block kLanes * j + i
//   O::load, O::store   a word of the work area (any alignment)
//   O::load_blocks, O::store_blocks   kLanes consecutive 8-byte blocks
//   O::splat(int32)     that value (0 or -1) in every lane
//   O::splat64(uint64)  that value in every 64-bit lane
//   O::shl<n>, O::shr<n>   shifts within each 64-bit lane
//   and_, or_, xor_, andnot, not_ and, where kLut, lut<imm>
//
// Only this header's templates see O, which each path declares in an
// unnamed namespace: every instantiation stays inside its own object file.
//
// A batch is transposed in place so that word q holds bit q of every block
// (the little-endian bit q of its eight bytes), which makes the words the
// Feistel halves after IP, interleaved (kHalvesInterleave); the 48 rounds
// run as gate circuits on them where they lie, and the words go back
// through FP's order and the transposition. IP and FP cost nothing: they
// only choose which word is which. Nothing here branches on or
// indexes by the data or the key; the round keys are public selections
// (made at compile time from PC-1, the shifts and PC-2) of the key's bits.
#ifndef TQVELMORA_DES_BITSLICE_KERNEL_H
#define TQVELMORA_DES_BITSLICE_KERNEL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "always_inline.h"
#include "des_bitslice.h"
#include "des_key_schedule.h"
#include "des_sbox_circuits.h"
#include "des_tables.h"
#include "wipe.h"

namespace tqv::des::bitslice {

// The word that the transposition makes of DES bit `bit` (1 = the most
// significant bit of the first byte).
constexpr int word_of_bit(int bit) { return 8 * ((bit - 1) / 8) + 7 - (bit - 1) % 8; }

// State word i (0..31 the left half after IP, 32..63 the right) is
// transposed word kStateWord[i].
inline constexpr auto kStateWord = [] {
    std::array<std::uint8_t, 64> t{};
    for (int i = 0; i < 64; ++i) t[i] = static_cast<std::uint8_t>(word_of_bit(kIp[i]));
    return t;
}();

// The halves interleave in the transposed words: left word i is the even
// word kStateWord[i] and right word i the odd word after it. So the rounds
// work on the transposed words where they lie, each half from its own first
// word (state + 0 or + 1) at the even offsets kStateWord[0..31], and the
// halves swap by swapping those two pointers; FP's order, which is IP's
// with the halves swapped, reads word q ^ 1 for word q.
inline constexpr bool kHalvesInterleave = [] {
    for (int i = 0; i < 32; ++i)
        if (kStateWord[i] % 2 != 0 || kStateWord[32 + i] != kStateWord[i] + 1) return false;
    return true;
}();
static_assert(kHalvesInterleave);

// Where S-box output bit t (0-based, S1's first bit 0) lands in f's output.
inline constexpr auto kPInverse = [] {
    std::array<std::uint8_t, 32> t{};
    for (int i = 0; i < 32; ++i) t[kP[i] - 1] = static_cast<std::uint8_t>(i);
    return t;
}();

// kSubkeyOffset[e]: where bit e of a round's subkey lies in a key's
// ParallelKey::cd from cd + the round's total shift: PC-2 picks a bit of C
// or D, which the shifts so far have rotated left by that much.
inline constexpr auto kSubkeyOffset = [] {
    std::array<std::uint8_t, 48> t{};
    for (int e = 0; e < 48; ++e) {
        const int cd = kPc2[e] - 1;
        t[e] = static_cast<std::uint8_t>(ParallelKey::kHalfWindow * (cd / 28) + cd % 28);
    }
    return t;
}();

// kTotalShift[r]: how far C and D have turned by round r (0-based),
// at most 28, so that offset + shift stays within each doubled half.
inline constexpr auto kTotalShift = [] {
    std::array<std::uint8_t, kRounds> t{};
    int shift = 0;
    for (int r = 0; r < kRounds; ++r) t[r] = static_cast<std::uint8_t>(shift += kShifts[r]);
    return t;
}();
static_assert(kTotalShift[kRounds - 1] == 28);

template <class O, bool kLut, int kBox>
TQV_ALWAYS_INLINE void sbox(typename O::V (&x)[6], typename O::V (&y)[4]) {
    using namespace circuits;
#define TQV_BOX(n)                                                                                                     \
  if constexpr (kBox == n - 1) {                                                                                       \
    if constexpr (kLut)                                                                                                \
      s##n##_lut3<O>(x[0], x[1], x[2], x[3], x[4], x[5], y[0], y[1], y[2], y[3]);                                      \
    else                                                                                                               \
      s##n##_gates<O>(x[0], x[1], x[2], x[3], x[4], x[5], y[0], y[1], y[2], y[3]);                                     \
  }
    TQV_BOX(1)
    TQV_BOX(2)
    TQV_BOX(3)
    TQV_BOX(4)
    TQV_BOX(5)
    TQV_BOX(6)
    TQV_BOX(7)
    TQV_BOX(8)
#undef TQV_BOX
}

// A round's box inputs and outputs: input m of the boxes from kBox on
// (m = 6 is the next box's first), loaded and keyed; output m of the boxes
// from kBox on XORed into l. sub is the pass's ParallelKey::cd plus the
// round's total shift, l and r the halves' first words (see
// kHalvesInterleave).
template <class O>
struct RoundInputs {
    const typename O::V* r;
    const std::int32_t* sub;
    template <int kBox>
    TQV_ALWAYS_INLINE typename O::V get(int m) const {
        return O::xor_(O::load(r + kStateWord[kE[6 * kBox + m] - 1]), O::splat(sub[kSubkeyOffset[6 * kBox + m]]));
    }
};

template <class O>
struct RoundOutputs {
    typename O::V* l;
    template <int kBox>
    TQV_ALWAYS_INLINE void put(int m, typename O::V y) const {
        typename O::V* dst = l + kStateWord[kPInverse[4 * kBox + m]];
        O::store(dst, O::xor_(O::load(dst), y));
    }
};

// l ^= f(r, subkey) for one S-box.
template <class O, bool kLut, int kBox>
TQV_ALWAYS_INLINE void round_box(typename O::V* __restrict l, const typename O::V* __restrict r,
                                 const std::int32_t* sub) {
    const RoundInputs<O> in{r, sub};
    const RoundOutputs<O> out{l};
    typename O::V x[6], y[4];
    for (int m = 0; m < 6; ++m) x[m] = in.template get<kBox>(m);
    sbox<O, kLut, kBox>(x, y);
    for (int m = 0; m < 4; ++m) out.template put<kBox>(m, y[m]);
}

// The order of the boxes in a round's code. Each box of a round takes its
// inputs from six boxes of the round before: a round's first boxes should not
// wait for the last ones of that round, whose chains of gates are still in
// flight (logic takes two cycles on Zen 5), so the even and the odd rounds
// take different orders. Chosen with a model of that overlap and measured on
// Zen 5 (4% fewer cycles per round with AVX2's gates than S1..S8 in turn);
// the portable words take them, the AVX2 words whole rounds (below).
template <class O, bool kLut, int... kBoxes>
TQV_ALWAYS_INLINE void boxes_in_order(typename O::V* __restrict l, const typename O::V* __restrict r,
                                      const std::int32_t* sub) {
    (round_box<O, kLut, kBoxes>(l, r, sub), ...);
}

// Boxes kFirst and kFirst + 1 at once, their three-input gates interleaved
// by the generator (des_sbox_circuits.h).
template <class O, int kFirst>
TQV_ALWAYS_INLINE void round_box_pair(typename O::V* __restrict l, const typename O::V* __restrict r,
                                      const std::int32_t* sub) {
    const RoundInputs<O> in{r, sub};
    const RoundOutputs<O> out{l};
    typename O::V x[12], y[8];
    for (int m = 0; m < 12; ++m) x[m] = in.template get<kFirst>(m);
    if constexpr (kFirst == 0) circuits::s12_lut3<O>(x, y);
    if constexpr (kFirst == 2) circuits::s34_lut3<O>(x, y);
    if constexpr (kFirst == 4) circuits::s56_lut3<O>(x, y);
    if constexpr (kFirst == 6) circuits::s78_lut3<O>(x, y);
    for (int m = 0; m < 8; ++m) out.template put<kFirst>(m, y[m]);
}

template <class O, int... kFirsts>
TQV_ALWAYS_INLINE void pairs_in_order(typename O::V* __restrict l, const typename O::V* __restrict r,
                                      const std::int32_t* sub) {
    (round_box_pair<O, kFirsts>(l, r, sub), ...);
}

// Words with kWholeRounds (16 registers) take the gates circuits a whole
// round at a time, its boxes merged by the generator for those registers.
template <class O>
concept WholeRounds = O::kWholeRounds;

// The three-input gates go two boxes at a time, S1 to S8 in the even rounds
// and S8 to S1 in the odd ones (on Zen 5 some 8% fewer cycles per round than
// the boxes in turn, and 1-2% fewer than the two orders above). The gates
// circuits go a whole round at a time on words of 16 registers (AVX2: 82%
// of the op-count limit against 76-78% in the two orders), box by box in
// those orders on the others.
template <class O, bool kLut, bool kOdd>
TQV_ALWAYS_INLINE void round(typename O::V* __restrict l, const typename O::V* __restrict r, const std::int32_t* sub) {
    if constexpr (kLut && kOdd)
        pairs_in_order<O, 6, 4, 2, 0>(l, r, sub);
    else if constexpr (kLut)
        pairs_in_order<O, 0, 2, 4, 6>(l, r, sub);
    else if constexpr (WholeRounds<O> && kOdd)
        circuits::round16_odd<O, typename O::V>(RoundInputs<O>{r, sub}, RoundOutputs<O>{l});
    else if constexpr (WholeRounds<O>)
        circuits::round16_even<O, typename O::V>(RoundInputs<O>{r, sub}, RoundOutputs<O>{l});
    else if constexpr (kOdd)
        boxes_in_order<O, kLut, 7, 4, 6, 5, 1, 3, 0, 2>(l, r, sub);
    else
        boxes_in_order<O, kLut, 0, 2, 1, 3, 5, 6, 7, 4>(l, r, sub);
}

// Sixteen rounds, `a` the half that the first one changes, left unswapped
// (the next pass, or FP's order, swaps the halves). Not inlined: one copy
// of the round serves every pass.
template <class O, bool kLut>
TQV_NEVER_INLINE void des_pass(typename O::V* a, typename O::V* b, const std::int32_t* key, bool decrypt) {
    for (int i = 0; i < kRounds; i += 2) {
        const int r0 = decrypt ? kRounds - 1 - i : i;
        const int r1 = decrypt ? kRounds - 2 - i : i + 1;
        round<O, kLut, false>(a, b, key + kTotalShift[r0]);
        round<O, kLut, true>(b, a, key + kTotalShift[r1]);
    }
}

// The 64 x 64 transposition, after which bit j of word q, in every 64-bit
// lane, is what bit q of word j was (it is its own inverse). It is six
// steps, J = 32, 16, ..., 1: in each pair of words k, k + J (k without bit
// J), the high J bits of every 2J-bit group of word k swap with the low J
// bits of word k + J. The steps commute, so they go in two rounds of three,
// each on groups of eight words held in registers: first the words that
// differ in bits 3..5 of their number (J = 8, 16, 32), then those that differ
// in bits 0..2 (J = 1, 2, 4). Each group's words come from, and go to,
// wherever the caller wants them.
template <class O, int J>
TQV_ALWAYS_INLINE void transpose_swap(typename O::V& lo, typename O::V& hi) {
    constexpr std::uint64_t kLowBits = [] {
        std::uint64_t m = 0;
        for (int i = 0; i < 64; ++i)
            if (i % (2 * J) < J) m |= 1ull << i;
        return m;
    }();
    const typename O::V t = O::and_(O::xor_(O::template shr<J>(lo), hi), O::splat64(kLowBits));
    hi = O::xor_(hi, t);
    lo = O::xor_(lo, O::template shl<J>(t));
}

// Word t of the group is word J0 * t (+ the group's first) of the 64.
template <class O, int J0>
TQV_ALWAYS_INLINE void transpose_group(typename O::V (&v)[8]) {
    for (int t = 0; t < 8; t += 2) transpose_swap<O, J0>(v[t], v[t + 1]);
    for (int t : {0, 1, 4, 5}) transpose_swap<O, 2 * J0>(v[t], v[t + 2]);
    for (int t = 0; t < 4; ++t) transpose_swap<O, 4 * J0>(v[t], v[t + 4]);
}

// The work area of one path: the 64 words, transposed and transposed back
// in place, which hold the Feistel state in between. Laid out in a byte
// array that the caller provides and wipes, 64-byte aligned by hand: a stack
// that would hold over-aligned objects is not realigned everywhere.
template <class O>
struct Work {
    using V = typename O::V;
    static constexpr std::size_t kBatch = 64 * O::kLanes;
    static constexpr std::size_t kWordBytes = sizeof(V);
    static constexpr std::size_t kBytes = 64 * kWordBytes + 64;

    V* words;

    explicit Work(std::uint8_t* raw) {
        const auto at = reinterpret_cast<std::uintptr_t>(raw);
        words = reinterpret_cast<V*>(raw + ((64 - at % 64) % 64));
    }
};

// The word's worth of bytes at p of which only the first `bytes` may be
// read (the end of the input), the rest taken as zeros. The length is
// public; whole words, the usual case, go straight through.
template <class O>
TQV_ALWAYS_INLINE typename O::V load_part(const std::uint8_t* p, std::size_t bytes) {
    constexpr std::size_t kStride = 8 * O::kLanes;
    if (bytes >= kStride) return O::load_blocks(p);
    std::uint8_t part[kStride] = {};
    std::memcpy(part, p, bytes);
    const typename O::V v = O::load_blocks(part);
    secure_wipe(part, sizeof part);
    return v;
}

// Writes the first `bytes` bytes of v's blocks to p.
template <class O>
TQV_ALWAYS_INLINE void store_part(std::uint8_t* p, typename O::V v, std::size_t bytes) {
    constexpr std::size_t kStride = 8 * O::kLanes;
    if (bytes >= kStride) return O::store_blocks(p, v);
    std::uint8_t part[kStride];
    O::store_blocks(part, v);
    std::memcpy(p, part, bytes);
    secure_wipe(part, sizeof part);
}

// One batch of up to Work<O>::kBatch blocks, `valid` of them, from in to out
// (which may be in); a short batch runs as if padded with zero blocks.
// With chain (CBC decryption), each block is XORed with the ciphertext block
// before it, the first with *chain, and chain then takes block `valid` - 1.
template <class O, bool kLut>
TQV_ALWAYS_INLINE void batch(const Work<O>& work, std::uint8_t* out, const std::uint8_t* in, std::size_t valid,
                             const ParallelKey& key, std::uint8_t* chain) {
    using V = typename O::V;
    constexpr std::size_t kStride = 8 * O::kLanes;
    const std::size_t total = 8 * valid;
    V* w = work.words;
    V v[8];
    for (int g = 0; g < 8; ++g) {
        for (int t = 0; t < 8; ++t) {
            const std::size_t at = kStride * (g + 8 * t);
            v[t] = at < total ? load_part<O>(in + at, total - at) : O::splat64(0);
        }
        transpose_group<O, 8>(v);
        for (int t = 0; t < 8; ++t) O::store(w + g + 8 * t, v[t]);
    }
    for (int g = 0; g < 64; g += 8) {
        for (int t = 0; t < 8; ++t) v[t] = O::load(w + g + t);
        transpose_group<O, 1>(v);
        for (int t = 0; t < 8; ++t) O::store(w + g + t, v[t]);
    }

    // The halves swap between passes.
    tdea_passes(key.encrypt, [&](int n, int des_key, bool decrypt) {
        des_pass<O, kLut>(w + (n == 1), w + (n != 1), key.cd[des_key], decrypt);
    });

    // FP's order is IP's with the halves swapped. Each group reads its own
    // eight words before it writes them.
    for (int g = 0; g < 64; g += 8) {
        for (int t = 0; t < 8; ++t) v[t] = O::load(w + ((g + t) ^ 1));
        transpose_group<O, 1>(v);
        for (int t = 0; t < 8; ++t) O::store(w + g + t, v[t]);
    }
    for (int g = 0; g < 8; ++g) {
        for (int t = 0; t < 8; ++t) v[t] = O::load(w + g + 8 * t);
        transpose_group<O, 8>(v);
        if (chain == nullptr) {
            for (int t = 0; t < 8; ++t) {
                const std::size_t at = kStride * (g + 8 * t);
                if (at < total) store_part<O>(out + at, v[t], total - at);
            }
        } else {
            for (int t = 0; t < 8; ++t) O::store(w + g + 8 * t, v[t]);
        }
    }
    if (chain == nullptr) return;

    // Last word first: each word's output overwrites only input that no
    // word still to come reads, so in place works. Word j's blocks take the
    // ciphertext from 8 bytes before its own.
    std::uint8_t next[8];
    std::memcpy(next, in + 8 * (valid - 1), 8);
    for (std::size_t j = (total - 1) / kStride; j > 0; --j) {
        const std::size_t at = kStride * j;
        const V before = load_part<O>(in + at - 8, total - at + 8);
        store_part<O>(out + at, O::xor_(O::load(w + j), before), total - at);
    }
    std::uint8_t first[kStride] = {};
    std::memcpy(first, chain, 8);
    std::memcpy(first + 8, in, (total < kStride ? total : kStride) - 8);
    store_part<O>(out, O::xor_(O::load(w), O::load_blocks(first)), total);
    std::memcpy(chain, next, 8);
    secure_wipe(first, sizeof first); // the IV is secret
}

// Whole batches, then a short last one. raw is the caller's work area of
// Work<O>::kBytes bytes, left holding secrets.
template <class O, bool kLut>
TQV_ALWAYS_INLINE void run(const BitsliceJob& job, std::uint8_t* raw) {
    const Work<O> work(raw);
    constexpr std::size_t kBatch = Work<O>::kBatch;
    std::uint8_t* out = job.out;
    const std::uint8_t* in = job.in;
    std::size_t blocks = job.blocks;
    for (; blocks >= kBatch; blocks -= kBatch, in += 8 * kBatch, out += 8 * kBatch)
        batch<O, kLut>(work, out, in, kBatch, *job.key, job.chain);
    if (blocks > 0) batch<O, kLut>(work, out, in, blocks, *job.key, job.chain);
}

} // namespace tqv::des::bitslice

#endif
