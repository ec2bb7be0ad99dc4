#include "des_key_schedule.h"

#include <bit>
#include <cstddef>
#include <utility>

#include "des_key_bits.h"
#include "des_tables.h"
#include "wipe.h"

namespace tqv::des {
namespace {

// Every subkey bit is one fixed bit of the key: PC1, the rotations of C and
// D and PC2 are public bit selections. So each round's key word (u part in
// the low 32 bits, t part in the high 32, in the frames of des_tables.h) is
// the key rotated by a few fixed amounts and masked: the bits that move by
// the same amount travel together. No table is indexed by key bits and no
// branch depends on them.
struct Group {
    int rotation; // left, of the 64-bit key
    std::uint64_t mask;
};

// 48 subkey bits give at most 48 distinct rotations; unused groups keep a
// zero mask and fold away.
struct RoundGroups {
    Group group[48];
};

constexpr std::array<RoundGroups, kRounds> make_groups() {
    std::array<RoundGroups, kRounds> all{};
    for (int round = 0; round < kRounds; ++round) {
        RoundGroups& groups = all[round];
        int used = 0;
        for (int o = 0; o < 48; ++o) {
            const int from = key_bits::source_bit(round, o), to = key_bits::word_bit(o);
            const int rotation = ((to - from) % 64 + 64) % 64;
            int g = 0;
            while (g < used && groups.group[g].rotation != rotation) ++g;
            if (g == used) groups.group[used++].rotation = rotation;
            groups.group[g].mask |= std::uint64_t{1} << to;
        }
    }
    return all;
}

inline constexpr std::array<RoundGroups, kRounds> kGroups = make_groups();

// The groups cover 48 distinct bits of each word, and no more.
constexpr bool groups_cover_subkeys() {
    for (const auto& groups : kGroups) {
        std::uint64_t all = 0;
        for (const auto& g : groups.group) {
            if ((all & g.mask) != 0) return false;
            all |= g.mask;
        }
        if (std::popcount(all) != 48) return false;
    }
    return true;
}
static_assert(groups_cover_subkeys());

template <std::size_t Round, std::size_t... G>
TQV_ALWAYS_INLINE std::uint64_t round_word(std::uint64_t key, std::index_sequence<G...>) {
    return ((std::rotl(key, kGroups[Round].group[G].rotation) & kGroups[Round].group[G].mask) | ...);
}

// The sixteen key words of one DES key, written to one pass of the schedule
// in encryption order, or reversed for a decryption pass.
template <std::size_t... Round>
TQV_ALWAYS_INLINE void des_subkeys(std::uint32_t pass[32], std::uint64_t key, bool reversed,
                                   std::index_sequence<Round...>) {
    (
        [&] {
            const std::uint64_t word = round_word<Round>(key, std::make_index_sequence<48>{});
            const std::size_t at = reversed ? kRounds - 1 - Round : Round;
            pass[2 * at] = static_cast<std::uint32_t>(word);
            pass[2 * at + 1] = static_cast<std::uint32_t>(word >> 32);
        }(),
        ...);
}

TQV_NEVER_INLINE void des_pass_keys(std::uint32_t pass[32], std::uint64_t key, bool reversed) {
    des_subkeys(pass, key, reversed, std::make_index_sequence<kRounds>{});
    secure_wipe(&key, sizeof key);
}

} // namespace

void tdea_key_schedule_portable(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt) {
    schedule_by_pass(schedule, key, encrypt, des_pass_keys);
}

} // namespace tqv::des
