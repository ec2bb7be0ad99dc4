// Triple-DES key schedules, precomputed in the form the round uses.
#ifndef TQVELMORA_DES_KEY_SCHEDULE_H
#define TQVELMORA_DES_KEY_SCHEDULE_H

#include <cstdint>

#include "always_inline.h"

namespace tqv::des {

// The 48 rounds of one Triple-DES operation in execution order: round i
// XORs k[2i] into u and k[2i + 1] into t (see des_tables.h). Secret: wipe
// it after use.
struct TdeaSchedule {
    std::uint32_t k[96];
};

// The key schedules, one per instruction-set path that has its own; each
// expands K1 || K2 || K3 (24 bytes, parity bits ignored) for encryption or
// decryption. The kernel table of the chosen path (kernel_table.h) names
// the one to use.
void tdea_key_schedule_portable(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt);
#if defined(TQVELMORA_X86_PATHS)
// Each half of a round's key word gathered in one step (AVX2).
void tdea_key_schedule_avx2(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt);
// Each round's key word gathered in one step (AVX-512 VBMI).
void tdea_key_schedule_avx512_vbmi(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt);
#endif

// The three DES passes of one Triple-DES operation, in the order they run:
// E(K1), D(K2), E(K3) to encrypt, D(K3), E(K2), D(K1) to decrypt. Calls
// pass(n, key, decrypt) for pass n = 0, 1, 2 with K<key + 1>, each call with
// constants: a pass inlined here is made for its own key and direction (a
// vector key schedule takes twice as long when they are variables).
template <typename Pass>
TQV_ALWAYS_INLINE void tdea_passes(bool encrypt, Pass pass) {
    if (encrypt) {
        pass(0, 0, false);
        pass(1, 1, true);
        pass(2, 2, false);
    } else {
        pass(0, 2, true);
        pass(1, 1, false);
        pass(2, 0, true);
    }
}

// One DES key's eight bytes as a 64-bit word, the first byte most
// significant.
TQV_ALWAYS_INLINE std::uint64_t des_key_word(const std::uint8_t key[8]) {
    std::uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
    return k;
}

// A schedule made one pass at a time: pass_keys(keys, word, decrypt) writes
// the 32 words of a pass's rounds, in the order they run, for the DES key
// `word`.
template <typename PassKeys>
TQV_ALWAYS_INLINE void schedule_by_pass(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt,
                                        PassKeys pass_keys) {
    tdea_passes(encrypt, [&](int n, int des_key, bool decrypt) {
        pass_keys(schedule.k + 32 * n, des_key_word(key + 8 * des_key), decrypt);
    });
}

} // namespace tqv::des

#endif
