// Erasing secrets from memory in a way the compiler may not drop.
#ifndef TQVELMORA_WIPE_H
#define TQVELMORA_WIPE_H

#include <cstddef>

namespace tqv {

// Sets n bytes at p to zero even if p is never read again.
void secure_wipe(void* p, std::size_t n);

// Wipes an object (a key schedule, a block buffer) in full.
template <typename T>
void secure_wipe(T& object) {
    secure_wipe(&object, sizeof object);
}

// Zeroes the stack just below the caller's frame, where the frames of the
// functions it has called lay: the registers that the compiler spilled
// there (halves of a block, round keys) are out of reach of any other wipe.
// Zeroes `bytes` (at most kStackWipeBytes, which covers the deepest call of
// the library's operations in an optimised build).
inline constexpr std::size_t kStackWipeBytes = 8 * 1024;
void wipe_stack_below(std::size_t bytes);

} // namespace tqv

#endif
