// Erasing secrets from memory in a way the compiler may not drop.
#ifndef TQVELMORA_WIPE_H
#define TQVELMORA_WIPE_H

#include <cstddef>

#include "always_inline.h"

namespace tqv {

// Sets n bytes at p to zero even if p is never read again.
void secure_wipe(void* p, std::size_t n);

// Overwrites `bytes` of the stack right below the calling frame, where the
// frames of the functions it has called lay: their register spills may hold
// secrets that no buffer wipe reaches. Call it after such a call returns,
// with the depth its kind of call reaches (stack_depths.h).
//
// On x86-64 it is inlined, and one run of instructions that calls nothing
// moves the stack pointer down over the area, touches its pages from the
// top down (as Windows grows a stack), zeroes it and moves the stack
// pointer back: so no frame of the wipe's own is left below the area, and
// the zeros reach the word right below the frame (on Windows, the frame's
// bottom 32 bytes, where the callees kept their register arguments). The
// calling function calls others, so the compiler keeps nothing below its
// stack pointer (no red zone is in use there). While the stack pointer is
// moved, no unwinder can walk the frame; nothing there calls or throws.
// Elsewhere a function of its own wipes an area of its frame, which starts
// a few words below the calling frame (its return address and saved
// registers lie between).
void wipe_stack_out_of_line(std::size_t bytes);

#if defined(_WIN32)
// The callees' home for their register arguments, which on Windows lies at
// the bottom of the caller's frame.
#  define TQV_WIPE_STACK_TOP "32"
#else
#  define TQV_WIPE_STACK_TOP "0"
#endif

TQV_ALWAYS_INLINE void wipe_stack(std::size_t bytes) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __asm__ __volatile__("mov %%rsp, %%rdx\n\t"
                         "sub %%rcx, %%rsp\n\t"
                         "mov %%rdx, %%rdi\n"
                         "1:\n\t"
                         "sub $4096, %%rdi\n\t"
                         "cmp %%rsp, %%rdi\n\t"
                         "jb 2f\n\t"
                         "orb $0, (%%rdi)\n\t"
                         "jmp 1b\n"
                         "2:\n\t"
                         "lea " TQV_WIPE_STACK_TOP "(%%rsp), %%rdi\n\t"
                         "rep stosb\n\t"
                         "mov %%rdx, %%rsp"
                         : "+c"(bytes)
                         : "a"(0)
                         : "rdx", "rdi", "cc", "memory");
#else
    wipe_stack_out_of_line(bytes);
#endif
}
#undef TQV_WIPE_STACK_TOP

// Wipes an object (a key schedule, a block buffer) in full.
template <typename T>
void secure_wipe(T& object) {
    secure_wipe(&object, sizeof object);
}

} // namespace tqv

#endif
