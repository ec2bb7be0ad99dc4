// Bitsliced Triple-DES for the modes whose blocks are independent: ECB in
// both directions and CBC decryption. Many blocks go through the cipher at
// once, one bit of each per lane of a word, so that the S-boxes are gate
// circuits (des_sbox_circuits.h) and no memory access or branch depends on
// the key or the data. The chosen instruction-set path's kernel does the
// work (kernel_table.h); an input shorter than that path's batch is padded
// to a batch.
#ifndef TQVELMORA_DES_BITSLICE_H
#define TQVELMORA_DES_BITSLICE_H

#include <cstddef>
#include <cstdint>

namespace tqv::cpu {
struct Kernels;
}

namespace tqv::des {

// The halves C and D that PC-1 makes of each of K1, K2, K3, bit by bit
// (all ones for a set bit, else 0), each half written twice in a row:
// cd[k][56 * h + i] and cd[k][56 * h + 28 + i] hold bit i of half h of key k.
// A round's subkey bits then lie at fixed offsets from cd[k] + its total
// shift, so the kernels index them with constants. Secret: wipe it after use.
struct ParallelKey {
    static constexpr int kHalfWindow = 56;
    std::int32_t cd[3][2 * kHalfWindow];
    bool encrypt;
};

// Expands a 24-byte key, in constant time.
void parallel_key_setup(ParallelKey& key, const std::uint8_t bytes[24], bool encrypt);

// ECB in the key's direction over `blocks` 8-byte blocks, with the kernel
// of `kernels`; in place (out == in) or on buffers that do not overlap.
void ecb_parallel(const cpu::Kernels& kernels, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                  const ParallelKey& key);

// CBC decryption with a decrypting key; chain holds the IV on entry and the
// last ciphertext block on return. In place or on separate buffers.
void cbc_decrypt_parallel(const cpu::Kernels& kernels, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                          const ParallelKey& key, std::uint8_t chain[8]);

// What one path's kernel is given.
struct BitsliceJob {
    std::uint8_t* out;
    const std::uint8_t* in;
    std::size_t blocks;
    const ParallelKey* key;
    std::uint8_t* chain; // CBC decryption: as for cbc_decrypt_parallel; null for ECB
};

// The size of the work area that a kernel is given, enough for any path.
inline constexpr std::size_t kBitsliceWorkBytes = 64 * 64 + 64;

// The kernels, one per path that has its own (des_bitslice_<path>.cpp),
// named in the paths' kernel tables. Each leaves the part of `work` it used
// wiped.
namespace bitslice_portable {
void run(const BitsliceJob& job, std::uint8_t* work);
}
namespace bitslice_avx2 {
void run(const BitsliceJob& job, std::uint8_t* work);
}
namespace bitslice_avx512 {
void run(const BitsliceJob& job, std::uint8_t* work);
}

} // namespace tqv::des

#endif
