// Inputs too short for a bitsliced batch to pay: ECB and CBC decryption of a
// few blocks go through the serial kernels (des_serial.h), which cost per
// block what a batch costs at once, or through a lane kernel, several blocks
// side by side. Both are constant-time too. The path's kernel table says
// which, and below how many blocks (Kernels::serial_below).
#ifndef TQVELMORA_DES_SHORT_INPUTS_H
#define TQVELMORA_DES_SHORT_INPUTS_H

#include <cstddef>
#include <cstdint>

#include "des_key_schedule.h"

namespace tqv::cpu {
struct Kernels;
}

namespace tqv::des {

// The blocks that short_cbc_decrypt keeps a copy of at once. The x86 paths
// take the short-input kernels up to this many blocks (serial_below is one
// more): four groups of eight, the most that the lane kernel runs faster
// than a batch.
inline constexpr std::size_t kMostShortBlocks = 32;

// ECB with the path's short-input kernels. In place or separate.
void short_ecb(const cpu::Kernels& kernels, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
               const TdeaSchedule& schedule);

// CBC decryption with the path's short-input kernels, any number of blocks
// (it is meant for fewer than serial_below); schedule decrypts, chain as in
// des_serial.h. In place or separate.
void short_cbc_decrypt(const cpu::Kernels& kernels, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                       const TdeaSchedule& schedule, std::uint8_t chain[8]);

} // namespace tqv::des

#endif
