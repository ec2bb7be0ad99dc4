// PKCS #7 block padding (RFC 5652, section 6.3).
#ifndef TQVELMORA_PKCS7_H
#define TQVELMORA_PKCS7_H

#include <cstddef>
#include <cstdint>

namespace tqv::pkcs7 {

// The number of pad bytes for n data bytes: 1..blockLength.
inline std::size_t pad_count(std::size_t n, std::size_t blockLength) { return blockLength - n % blockLength; }

// The check of a padded block, computed in constant time: `valid` is 1 or 0
// and `count` the number of pad bytes when valid, else 0.
struct Check {
    std::uint32_t valid;
    std::uint32_t count;
};

// Checks the padding of lastBlock[0..blockLength): its last byte p must lie
// in 1..blockLength and the last p bytes must all equal p. Reads every byte
// of the block whatever it holds.
Check check_last_block(const std::uint8_t* lastBlock, std::uint32_t blockLength);

} // namespace tqv::pkcs7

#endif
