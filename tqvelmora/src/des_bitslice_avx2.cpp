// The bitsliced kernel on AVX2 words: 256 blocks a batch.
#include <immintrin.h>

#include "des_bitslice_kernel.h"
#include "des_bitslice_ymm.h"
#include "wipe.h"

namespace tqv::des::bitslice_avx2 {

using bitslice::Ymm;

static_assert(bitslice::Work<Ymm>::kBytes <= kBitsliceWorkBytes);

void run(const BitsliceJob& job, std::uint8_t* raw) {
    bitslice::run<Ymm, false>(job, raw);
    secure_wipe(raw, bitslice::Work<Ymm>::kBytes);
    _mm256_zeroupper();
}

} // namespace tqv::des::bitslice_avx2
