// Inputs too short for a bitsliced batch to pay: ECB and CBC decryption of a
// few blocks go through the serial path (des_serial.h), also constant-time,
// which costs per block what a batch costs at once.
#ifndef TQVELMORA_DES_SHORT_INPUTS_H
#define TQVELMORA_DES_SHORT_INPUTS_H

#include <cstddef>
#include <cstdint>

#include "cpu_paths.h"
#include "des_key_schedule.h"

namespace tqv::des {

// Below this many blocks, ECB and CBC decryption take the serial path: where
// the two cost the same, measured on AMD Zen 4 (each path forced in turn).
std::size_t serial_below(cpu::Path path);

// CBC decryption on the serial path, for fewer than serial_below blocks;
// schedule decrypts, chain as in des_bitslice.h. In place or separate.
void serial_cbc_decrypt(cpu::Path path, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                        const TdeaSchedule& schedule, std::uint8_t chain[8]);

} // namespace tqv::des

#endif
