// Triple-DES one block after another, in constant time: CBC encryption,
// where each block needs the one before it, and ECB for inputs too short to
// fill a parallel batch (des_short_inputs.h picks among the ECB kernels). One
// kernel per instruction-set path; the caller picks the path
// (tqv::cpu::active()). Arguments as in tdea_modes.h.
#ifndef TQVELMORA_DES_SERIAL_H
#define TQVELMORA_DES_SERIAL_H

#include <cstddef>
#include <cstdint>

#include "cpu_paths.h"
#include "des_key_schedule.h"

namespace tqv::des {

void serial_cbc_encrypt(cpu::Path path, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                        const TdeaSchedule& schedule, std::uint8_t chain[8]);

// The kernels behind them, one per path that has its own.
void cbc_encrypt_portable(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                          std::uint8_t chain[8]);
void ecb_serial_portable(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule);
#if defined(TQVELMORA_X86_PATHS)
void cbc_encrypt_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                      std::uint8_t chain[8]);
void ecb_serial_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule);
void cbc_encrypt_avx512(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                        std::uint8_t chain[8]);
void ecb_serial_avx512(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule);
// ECB eight blocks at a time, for a few blocks (ecb_lanes_avx2.cpp).
void ecb_lanes_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule);
void cbc_encrypt_avx512_vbmi(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                             const TdeaSchedule& schedule, std::uint8_t chain[8]);
void ecb_serial_avx512_vbmi(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                            const TdeaSchedule& schedule);
#endif

} // namespace tqv::des

#endif
