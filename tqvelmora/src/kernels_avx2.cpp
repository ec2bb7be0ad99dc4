// The AVX2 path's kernels (with BMI1, BMI2, POPCNT and LZCNT): Haswell, Zen 1
// and later.
#include "cpu_features.h"
#include "des_serial.h"
#include "des_short_inputs.h"
#include "kernel_table.h"

namespace tqv::cpu {
namespace {

constexpr Kernels kTable = {
    .path = Path::avx2,
    .hex = {hex::avx2::measure, hex::avx2::decode_text, hex::avx2::decode, hex::avx2::encode, hex::avx2::copy_upper},
    .key_schedule = des::tdea_key_schedule_avx2,
    .cbc_encrypt = des::cbc_encrypt_avx2,
    .ecb_serial = des::ecb_serial_avx2,
    .ecb_lanes = des::ecb_lanes_avx2,
    .lanes_from = 3,
    .serial_below = des::kMostShortBlocks + 1, // the lane kernel beats a batch up to four groups of eight
    .bitslice = des::bitslice_avx2::run,
    .stack = for_this_build({.codec = 1536, .bytes_mode = 4096, .hex_mode = 8192, .bitslice = 2560, .store_bytes = 32}),
};

} // namespace

// This file is compiled with the path's flags: kCompiledFor names them all.
const Kernels* kernels_avx2() { return runs(kCompiledFor) ? &kTable : nullptr; }

} // namespace tqv::cpu
