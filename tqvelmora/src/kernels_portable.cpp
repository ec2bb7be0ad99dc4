// The portable path's kernels: plain C++ on 64-bit words, for any CPU.
#include "des_serial.h"
#include "des_short_inputs.h"
#include "kernel_table.h"

namespace tqv::cpu {
namespace {

constexpr Kernels kTable = {
    .path = Path::portable,
    .hex = {hex::portable::measure, hex::portable::decode_text, hex::portable::decode, hex::portable::encode,
            hex::portable::copy_upper},
    .key_schedule = des::tdea_key_schedule_portable,
    .cbc_encrypt = des::cbc_encrypt_portable,
    .ecb_serial = des::ecb_serial_portable,
    .ecb_lanes = nullptr, // none
    .lanes_from = des::kMostShortBlocks + 1,
    .serial_below = 5,
    .bitslice = des::bitslice_portable::run,
    .stack = for_this_build({.codec = 1024, .bytes_mode = 4096, .hex_mode = 8192, .bitslice = 1536, .store_bytes = 16}),
};

} // namespace

// Every CPU runs it, whatever cpuid reports (or cannot): the choice falls
// back to it.
const Kernels* kernels_portable() { return &kTable; }

} // namespace tqv::cpu
