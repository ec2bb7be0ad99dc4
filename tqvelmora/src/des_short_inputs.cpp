#include "des_short_inputs.h"

#include <cstring>

#include "des_serial.h"
#include "wipe.h"

namespace tqv::des {
namespace {

constexpr std::size_t kMostShortBlocks = 32;

#if defined(TQVELMORA_X86_PATHS)
// From this many blocks on, ECB of a short input takes the lane kernel
// (ecb_lanes_avx2.cpp), which costs the same for one block as for eight;
// below it the serial kernel, measured on AMD Zen 4 as serial_below was.
constexpr std::size_t lanes_from(cpu::Path path) {
    return path == cpu::Path::avx512_vbmi ? 5 : 3; // the VBMI kernel runs four blocks at once
}
#endif

} // namespace

std::size_t serial_below(cpu::Path path) {
    // On x86 the lane kernel is faster than a batch up to four groups of
    // eight blocks.
    return path == cpu::Path::portable ? 5 : kMostShortBlocks + 1;
}

void short_ecb(cpu::Path path, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
               const TdeaSchedule& schedule) {
    switch (path) {
#if defined(TQVELMORA_X86_PATHS)
    case cpu::Path::avx2:
    case cpu::Path::avx512:
    case cpu::Path::avx512_vbmi:
        if (blocks >= lanes_from(path)) {
            ecb_lanes_avx2(out, in, blocks, schedule);
        } else if (path == cpu::Path::avx2) {
            ecb_serial_avx2(out, in, blocks, schedule);
        } else if (path == cpu::Path::avx512) {
            ecb_serial_avx512(out, in, blocks, schedule);
        } else {
            ecb_serial_avx512_vbmi(out, in, blocks, schedule);
        }
        return;
#endif
    default: ecb_serial_portable(out, in, blocks, schedule); return;
    }
}

void short_cbc_decrypt(cpu::Path path, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                       const TdeaSchedule& schedule, std::uint8_t chain[8]) {
    // The ciphertext is kept for the XORs, which in place it would not be.
    std::uint8_t cipher[8 * kMostShortBlocks];
    if (blocks == 0 || blocks > kMostShortBlocks) return;
    std::memcpy(cipher, in, 8 * blocks);
    short_ecb(path, out, cipher, blocks, schedule);
    for (std::size_t i = 0; i < 8 * blocks; ++i) out[i] ^= i < 8 ? chain[i] : cipher[i - 8];
    std::memcpy(chain, cipher + 8 * (blocks - 1), 8);
    secure_wipe(cipher, sizeof cipher);
}

} // namespace tqv::des
