#include "des_key_schedule.h"

#include "des_tables.h"
#include "wipe.h"

namespace tqv::des {
namespace {

constexpr std::uint32_t kMask28 = (1u << 28) - 1;

std::uint32_t rotl28(std::uint32_t x, int n) { return ((x << n) | (x >> (28 - n))) & kMask28; }

// Writes the sixteen subkeys of one DES key, each as the pair (u part,
// t part), to one pass of the schedule: in encryption order, or reversed
// for a decryption pass. Always inlined, so that all the key-dependent work
// runs inside tdea_key_schedule's own frame (a tail call would hide it from
// stack-based tools such as the constant-time check's suppressions).
#if defined(__GNUC__) || defined(__clang__)
__attribute__((always_inline))
#endif
inline void
des_subkeys(std::uint32_t pass[32], const std::uint8_t key[8], bool reversed) {
    std::uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];

    // PC1 bit by bit: no memory access depends on the key.
    std::uint64_t cd = 0;
#pragma GCC unroll 56
    for (int i = 0; i < 56; ++i) cd |= ((k >> (64 - kPc1[i])) & 1u) << (55 - i);

    std::uint32_t c = static_cast<std::uint32_t>(cd >> 28) & kMask28;
    std::uint32_t d = static_cast<std::uint32_t>(cd) & kMask28;
    for (int round = 0; round < kRounds; ++round) {
        c = rotl28(c, kShifts[round]);
        d = rotl28(d, kShifts[round]);
        const std::uint64_t both = (std::uint64_t{c} << 28) | d;
        std::uint64_t sub = 0;
        constexpr std::uint64_t kChunkMask = (1u << kPc2ChunkBits) - 1;
        for (int chunk = 0; chunk < kPc2Chunks; ++chunk)
            sub ^= pc2_tables[chunk][(both >> (kPc2ChunkBits * chunk)) & kChunkMask];
        const int at = reversed ? kRounds - 1 - round : round;
        pass[2 * at] = static_cast<std::uint32_t>(sub);
        pass[2 * at + 1] = static_cast<std::uint32_t>(sub >> 32);
    }
    secure_wipe(&k, sizeof k);
    secure_wipe(&cd, sizeof cd);
}

} // namespace

void tdea_key_schedule(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt) {
    if (encrypt) {
        des_subkeys(schedule.k, key, false);
        des_subkeys(schedule.k + 32, key + 8, true);
        des_subkeys(schedule.k + 64, key + 16, false);
    } else {
        des_subkeys(schedule.k, key + 16, true);
        des_subkeys(schedule.k + 32, key + 8, false);
        des_subkeys(schedule.k + 64, key, true);
    }
}

} // namespace tqv::des
