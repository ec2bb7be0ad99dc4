#include "des_serial.h"

#include "des_serial_core.h"

namespace tqv::des {
namespace {

TQV_ALWAYS_INLINE void block(std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& schedule) {
    serial::tdea_block(hi, lo, schedule, [](std::uint32_t& a, std::uint32_t b, const std::uint32_t* k) {
        serial::bit_select_round(a, b, k);
    });
}

} // namespace

void cbc_encrypt_portable(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                          std::uint8_t chain[8]) {
    serial::cbc_encrypt_with(out, in, blocks, schedule, chain,
                             [](std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& s) { block(hi, lo, s); });
}

void ecb_serial_portable(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    serial::ecb_with(out, in, blocks, schedule,
                     [](std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& s) { block(hi, lo, s); });
}

void serial_cbc_encrypt(cpu::Path path, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                        const TdeaSchedule& schedule, std::uint8_t chain[8]) {
    switch (path) {
#if defined(TQVELMORA_X86_PATHS)
    case cpu::Path::avx2: cbc_encrypt_avx2(out, in, blocks, schedule, chain); return;
    case cpu::Path::avx512: cbc_encrypt_avx512(out, in, blocks, schedule, chain); return;
    case cpu::Path::avx512_vbmi: cbc_encrypt_avx512_vbmi(out, in, blocks, schedule, chain); return;
#endif
    default: cbc_encrypt_portable(out, in, blocks, schedule, chain); return;
    }
}

} // namespace tqv::des
