#include "pkcs7.h"

#include "ct.h"

namespace tqv::pkcs7 {

Check check_last_block(const std::uint8_t* lastBlock, std::uint32_t blockLength) {
    const std::uint32_t p = lastBlock[blockLength - 1];
    // bad collects a non-zero value for every failed condition.
    std::uint32_t bad = ct::mask_lt(p, 1) | ct::mask_lt(blockLength, p);
    for (std::uint32_t i = 0; i < blockLength; ++i) {
        // The byte i places from the end is a pad byte when i < p.
        const std::uint32_t isPad = ct::mask_lt(i, p);
        bad |= isPad & (lastBlock[blockLength - 1 - i] ^ p);
    }
    const std::uint32_t validMask = ~ct::mask_nonzero(bad);
    return Check{validMask & 1u, validMask & p};
}

} // namespace tqv::pkcs7
