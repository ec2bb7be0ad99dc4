// Triple-DES modes over whole blocks. Each works in place (out == in) or on
// separate buffers that do not overlap; `blocks` counts 8-byte blocks.
#ifndef TQVELMORA_TDEA_MODES_H
#define TQVELMORA_TDEA_MODES_H

#include <cstddef>
#include <cstdint>

#include "des_key_schedule.h"

namespace tqv::des {

inline constexpr std::size_t kBlockSize = 8;

// CBC encryption, whose blocks go one after another, is in des_serial.h;
// CBC decryption and ECB, bitsliced, in des_bitslice.h. Both take chain as
// the IV on entry and leave the last ciphertext block in it, so a long
// message may go in pieces.

} // namespace tqv::des

#endif
