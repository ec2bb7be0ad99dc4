// The bitsliced modes' key expansion and the choice of kernel.
#include "des_bitslice.h"

#include "cpu_paths.h"
#include "wipe.h"

namespace tqv::des {
namespace {

// Below the frame that calls a kernel, what the kernel's own frames held
// (register spills of state and key words) is overwritten before return.
// Larger than any kernel's frames, whose work area is this frame's.
constexpr std::size_t kKernelStack = 4096;

void run_kernel(const BitsliceJob& job) {
    std::uint8_t work[kBitsliceWorkBytes];
    switch (cpu::active()) {
#if defined(TQVELMORA_X86_PATHS)
    case cpu::Path::avx512:
    case cpu::Path::avx512_vbmi: bitslice_avx512::run(job, work); break;
    case cpu::Path::avx2: bitslice_avx2::run(job, work); break;
#endif
    default: bitslice_portable::run(job, work); break;
    }
    wipe_stack(kKernelStack);
}

} // namespace

void parallel_key_setup(ParallelKey& key, const std::uint8_t bytes[24], bool encrypt) {
    for (int i = 0; i < 3 * 64; ++i) {
        const std::uint32_t bit = (bytes[i / 8] >> (7 - i % 8)) & 1u;
        key.bits[i] = static_cast<std::int32_t>(0u - bit);
    }
    key.encrypt = encrypt;
}

void ecb_parallel(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const ParallelKey& key) {
    if (blocks == 0) return;
    run_kernel({out, in, blocks, &key, nullptr});
}

void cbc_decrypt_parallel(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const ParallelKey& key,
                          std::uint8_t chain[8]) {
    if (blocks == 0) return;
    run_kernel({out, in, blocks, &key, chain});
}

} // namespace tqv::des
