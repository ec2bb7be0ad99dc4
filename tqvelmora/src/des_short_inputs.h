// Inputs too short for a bitsliced batch to pay: ECB and CBC decryption of a
// few blocks go through the serial kernels (des_serial.h), which cost per
// block what a batch costs at once, or on x86 through the lane kernel, eight
// blocks side by side. Both are constant-time too.
#ifndef TQVELMORA_DES_SHORT_INPUTS_H
#define TQVELMORA_DES_SHORT_INPUTS_H

#include <cstddef>
#include <cstdint>

#include "cpu_paths.h"
#include "des_key_schedule.h"

namespace tqv::des {

// Below this many blocks, ECB and CBC decryption take the kernels here
// rather than a batch: where the two cost the same, measured on AMD Zen 4
// (each path forced in turn).
std::size_t serial_below(cpu::Path path);

// ECB for fewer than serial_below blocks. In place or separate.
void short_ecb(cpu::Path path, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
               const TdeaSchedule& schedule);

// CBC decryption for fewer than serial_below blocks; schedule decrypts,
// chain as in des_bitslice.h. In place or separate.
void short_cbc_decrypt(cpu::Path path, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                       const TdeaSchedule& schedule, std::uint8_t chain[8]);

} // namespace tqv::des

#endif
