// The bitsliced modes' key expansion and the call of the chosen path's
// kernel.
#include "des_bitslice.h"

#include <utility>

#include "always_inline.h"
#include "des_key_schedule.h"
#include "des_tables.h"
#include "kernel_table.h"
#include "wipe.h"

namespace tqv::des {
namespace {

// Below this frame, the kernel's own frames (register spills of state and
// key words) are overwritten before return, as deep as the path's kernel
// goes. The kernel wipes the part of the work area it used, and the
// operation's wipe after the call covers the frames above the work area
// and this frame's top words.
void run_kernel(const cpu::Kernels& kernels, const BitsliceJob& job) {
    std::uint8_t work[kBitsliceWorkBytes];
    kernels.bitslice(job, work);
    wipe_stack(kernels.stack.bitslice, kernels.stack.store_bytes);
}

// Bit j of C||D (0 = C's first) as the mask of that key bit; k holds the
// key's eight bytes, the first one most significant. Unrolled, every shift
// is a constant.
template <std::size_t... J>
TQV_ALWAYS_INLINE void expand_halves(std::int32_t* cd, std::uint64_t k, std::index_sequence<J...>) {
    ((cd[ParallelKey::kHalfWindow * (J / 28) + J % 28] = cd[ParallelKey::kHalfWindow * (J / 28) + J % 28 + 28] =
          static_cast<std::int32_t>(static_cast<std::int64_t>(k << (kPc1[J] - 1)) >> 63)),
     ...);
}

} // namespace

void parallel_key_setup(ParallelKey& key, const std::uint8_t bytes[24], bool encrypt) {
    for (int i = 0; i < 3; ++i) {
        expand_halves(key.cd[i], des_key_word(bytes + 8 * i), std::make_index_sequence<56>{});
    }
    key.encrypt = encrypt;
}

void ecb_parallel(const cpu::Kernels& kernels, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                  const ParallelKey& key) {
    if (blocks == 0) return;
    run_kernel(kernels, {out, in, blocks, &key, nullptr});
}

void cbc_decrypt_parallel(const cpu::Kernels& kernels, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                          const ParallelKey& key, std::uint8_t chain[8]) {
    if (blocks == 0) return;
    run_kernel(kernels, {out, in, blocks, &key, chain});
}

} // namespace tqv::des
