// The AVX-512 VBMI path's kernels (the AVX-512 path's sets with VBMI, VBMI2
// and GFNI): Ice Lake, Zen 4 and later. The lane kernel, the bitsliced batch
// and hex copy_upper are the narrower paths'.
#include "cpu_features.h"
#include "des_serial.h"
#include "des_short_inputs.h"
#include "kernel_table.h"

namespace tqv::cpu {
namespace {

constexpr Kernels kTable = {
    .path = Path::avx512_vbmi,
    .hex = {hex::avx512_vbmi::measure, hex::avx512_vbmi::decode_text, hex::avx512_vbmi::decode,
            hex::avx512_vbmi::encode, hex::avx512::copy_upper},
    .key_schedule = des::tdea_key_schedule_avx512_vbmi,
    .cbc_encrypt = des::cbc_encrypt_avx512_vbmi,
    .ecb_serial = des::ecb_serial_avx512_vbmi,
    .ecb_lanes = des::ecb_lanes_avx2,
    .lanes_from = 5, // the serial kernel runs four blocks at once
    .serial_below = des::kMostShortBlocks + 1,
    .bitslice = des::bitslice_avx512::run,
    .stack = for_this_build({.codec = 1024, .bytes_mode = 4096, .hex_mode = 8192, .bitslice = 3584, .store_bytes = 64}),
};

} // namespace

// This file is compiled with the path's flags: kCompiledFor names them all.
const Kernels* kernels_avx512_vbmi() { return runs(kCompiledFor) ? &kTable : nullptr; }

} // namespace tqv::cpu
