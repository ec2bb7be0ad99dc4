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

} // namespace tqv::des
