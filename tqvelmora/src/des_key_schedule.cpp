#include "des_key_schedule.h"

#include "des_tables.h"
#include "wipe.h"

namespace tqv::des {
namespace {

constexpr std::uint32_t kMask28 = (1u << 28) - 1;

std::uint32_t rotl28(std::uint32_t x, int n) { return ((x << n) | (x >> (28 - n))) & kMask28; }

// The sixteen subkeys of one DES key in encryption order, each as the pair
// (u part, t part).
void des_subkeys(std::uint32_t out[32], const std::uint8_t key[8]) {
    std::uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];

    // PC1 bit by bit: no memory access depends on the key.
    std::uint64_t cd = 0;
    for (int i = 0; i < 56; ++i) cd |= ((k >> (64 - pc1[i])) & 1u) << (55 - i);

    std::uint32_t c = static_cast<std::uint32_t>(cd >> 28) & kMask28;
    std::uint32_t d = static_cast<std::uint32_t>(cd) & kMask28;
    for (int round = 0; round < kRounds; ++round) {
        c = rotl28(c, kShifts[round]);
        d = rotl28(d, kShifts[round]);
        const std::uint64_t both = (std::uint64_t{c} << 28) | d;
        std::uint64_t sub = 0;
        for (int chunk = 0; chunk < 14; ++chunk) sub ^= pc2_tables[chunk][(both >> (4 * chunk)) & 15];
        out[2 * round] = static_cast<std::uint32_t>(sub);
        out[2 * round + 1] = static_cast<std::uint32_t>(sub >> 32);
    }
    secure_wipe(&k, sizeof k);
    secure_wipe(&cd, sizeof cd);
}

// Copies one pass of subkeys into the schedule, reversed for decryption.
void place_pass(std::uint32_t *dest, const std::uint32_t sub[32], bool forward) {
    for (int round = 0; round < kRounds; ++round) {
        const int from = forward ? round : kRounds - 1 - round;
        dest[2 * round] = sub[2 * from];
        dest[2 * round + 1] = sub[2 * from + 1];
    }
}

} // namespace

void tdea_key_schedule(TdeaSchedule &schedule, const std::uint8_t key[24], bool encrypt) {
    std::uint32_t sub[3][32];
    for (int i = 0; i < 3; ++i) des_subkeys(sub[i], key + 8 * i);
    if (encrypt) {
        place_pass(schedule.k, sub[0], true);
        place_pass(schedule.k + 32, sub[1], false);
        place_pass(schedule.k + 64, sub[2], true);
    } else {
        place_pass(schedule.k, sub[2], false);
        place_pass(schedule.k + 32, sub[1], true);
        place_pass(schedule.k + 64, sub[0], false);
    }
    secure_wipe(sub);
}

} // namespace tqv::des
