// The AVX-512 path's kernels (F, BW, DQ, VL, beside the AVX2 path's sets):
// Skylake-SP, Zen 4 and later. The short inputs' key schedule and lane
// kernel are the AVX2 path's.
#include "cpu_features.h"
#include "des_serial.h"
#include "des_short_inputs.h"
#include "kernel_table.h"

namespace tqv::cpu {
namespace {

constexpr Kernels kTable = {
    .path = Path::avx512,
    .hex = {hex::avx512::measure, hex::avx512::decode_text, hex::avx512::decode, hex::avx512::encode,
            hex::avx512::copy_upper},
    .key_schedule = des::tdea_key_schedule_avx2,
    .cbc_encrypt = des::cbc_encrypt_avx512,
    .ecb_serial = des::ecb_serial_avx512,
    .ecb_lanes = des::ecb_lanes_avx2,
    .lanes_from = 3,
    .serial_below = des::kMostShortBlocks + 1,
    .bitslice = des::bitslice_avx512::run,
    .stack = for_this_build({.codec = 1024, .bytes_mode = 4096, .hex_mode = 8192, .bitslice = 3584, .store_bytes = 64}),
};

} // namespace

// This file is compiled with the path's flags: kCompiledFor names them all.
const Kernels* kernels_avx512() { return runs(kCompiledFor) ? &kTable : nullptr; }

} // namespace tqv::cpu
