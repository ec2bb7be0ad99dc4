// Triple-DES modes over whole blocks. Each works in place (out == in) or on
// separate buffers that do not overlap; `blocks` counts 8-byte blocks.
#ifndef TQVELMORA_TDEA_MODES_H
#define TQVELMORA_TDEA_MODES_H

#include <cstddef>
#include <cstdint>

#include "des_key_schedule.h"

namespace tqv::des {

inline constexpr std::size_t kBlockSize = 8;

// CBC with the decryption schedule. chain holds the IV on entry and the last
// ciphertext block on return, so a long message may go in pieces; CBC
// encryption (des_serial.h) takes it the same way.
void cbc_decrypt(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                 std::uint8_t chain[8]);

// ECB in the schedule's direction.
void ecb_crypt(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule);

} // namespace tqv::des

#endif
