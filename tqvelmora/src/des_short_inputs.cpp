#include "des_short_inputs.h"

#include <cstring>

#include "des_serial.h"
#include "wipe.h"

namespace tqv::des {
namespace {
constexpr std::size_t kMostShortBlocks = 20;
} // namespace

std::size_t serial_below(cpu::Path path) {
    switch (path) {
    case cpu::Path::avx512_vbmi: return 21; // four blocks in flight cost little more than one
    case cpu::Path::avx512: return 7;
    case cpu::Path::avx2: return 9; // two blocks in flight
    case cpu::Path::portable: return 5;
    }
    return 0;
}

void serial_cbc_decrypt(cpu::Path path, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                        const TdeaSchedule& schedule, std::uint8_t chain[8]) {
    static_assert(kMostShortBlocks >= 20);
    // The ciphertext is kept for the XORs, which in place it would not be.
    std::uint8_t cipher[8 * kMostShortBlocks];
    if (blocks == 0 || blocks > kMostShortBlocks) return;
    std::memcpy(cipher, in, 8 * blocks);
    serial_ecb(path, out, cipher, blocks, schedule);
    for (std::size_t i = 0; i < 8 * blocks; ++i) out[i] ^= i < 8 ? chain[i] : cipher[i - 8];
    std::memcpy(chain, cipher + 8 * (blocks - 1), 8);
    secure_wipe(cipher, sizeof cipher);
}

} // namespace tqv::des
