// Triple-DES one block after another, in constant time: CBC encryption,
// where each block needs the one before it, and ECB for inputs too short to
// fill a parallel batch (des_short_inputs.h). One kernel per instruction-set
// path that has its own, named in that path's kernel table
// (kernel_table.h). Each works in place (out == in) or on buffers that do
// not overlap; `blocks` counts 8-byte blocks, and CBC's chain holds the IV
// on entry and the last ciphertext block on return, so that a long message
// may go in pieces.
#ifndef TQVELMORA_DES_SERIAL_H
#define TQVELMORA_DES_SERIAL_H

#include <cstddef>
#include <cstdint>

#include "des_key_schedule.h"

namespace tqv::des {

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
