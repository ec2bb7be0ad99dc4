// Triple-DES key schedules, precomputed in the form the round uses.
#ifndef TQVELMORA_DES_KEY_SCHEDULE_H
#define TQVELMORA_DES_KEY_SCHEDULE_H

#include <cstdint>

namespace tqv::des {

// The 48 rounds of one Triple-DES operation in execution order: round i
// XORs k[2i] into u and k[2i + 1] into t (see des_tables.h). Secret: wipe
// it after use.
struct TdeaSchedule {
    std::uint32_t k[96];
};

// Expands K1 || K2 || K3 (24 bytes, parity bits ignored). Encryption runs
// E(K1), D(K2), E(K3); decryption D(K3), E(K2), D(K1).
// Runs on the active instruction-set path (tqv::cpu::active()).
void tdea_key_schedule(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt);

#if defined(TQVELMORA_X86_PATHS)
// The same with AVX-512 VBMI: each round's key word gathered in one step.
void tdea_key_schedule_avx512_vbmi(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt);
// The same with AVX2: each half of a round's key word gathered in one step.
void tdea_key_schedule_avx2(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt);
#endif

} // namespace tqv::des

#endif
