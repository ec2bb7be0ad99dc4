// Erasing secrets from memory in a way the compiler may not drop.
#ifndef TQVELMORA_WIPE_H
#define TQVELMORA_WIPE_H

#include <cstddef>

namespace tqv {

// Sets n bytes at p to zero even if p is never read again.
void secure_wipe(void* p, std::size_t n);

// Overwrites `bytes` of the stack below the caller's frame, where the frames
// of the functions it has called lay: their register spills may hold
// secrets that no buffer wipe reaches. Call it after such a call returns.
void wipe_stack(std::size_t bytes);

// Wipes an object (a key schedule, a block buffer) in full.
template <typename T>
void secure_wipe(T& object) {
    secure_wipe(&object, sizeof object);
}

} // namespace tqv

#endif
