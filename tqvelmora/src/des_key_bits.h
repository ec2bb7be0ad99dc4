// Where each subkey bit of the Triple-DES key schedule comes from: PC1, the
// rotations of C and D and PC2 are public bit selections, so every bit of a
// round's key word is one fixed bit of the key. Worked out at compile time
// for the key schedules of every path.
#ifndef TQVELMORA_DES_KEY_BITS_H
#define TQVELMORA_DES_KEY_BITS_H

#include "des_tables.h"

namespace tqv::des::key_bits {

// The bit of C||D (0 = least significant of D) that PC2 position `o` reads
// in `round`, after the cumulative rotations of C and D.
constexpr int rotated_cd_bit(int round, int o) {
    int shift = 0;
    for (int r = 0; r <= round; ++r) shift += kShifts[r];
    const int at = 56 - kPc2[o];
    if (at >= 28) return 28 + ((at - 28 - shift) % 28 + 28) % 28;
    return ((at - shift) % 28 + 28) % 28;
}

// The bit of the big-endian 64-bit key word that C||D bit `cd` holds.
constexpr int key_bit(int cd) { return 64 - kPc1[55 - cd]; }

// Where subkey bit `o` goes in a round's 64-bit key word: the u part in the
// low 32 bits, the t part in the high 32, in the frames of des_tables.h.
constexpr int word_bit(int o) { return frame_bit(o) + 32 * ((o / 6) % 2); }

// The key word bit that subkey bit `o` of `round` is.
constexpr int source_bit(int round, int o) { return key_bit(rotated_cd_bit(round, o)); }

} // namespace tqv::des::key_bits

#endif
