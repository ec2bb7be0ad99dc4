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
// top down (as Windows grows a stack), zeroes it (64 bytes a step, in the
// widest stores the path's instructions allow, SSE2 on every x86-64: rep
// stosb starts too slowly for the kilobyte after a hex call) and moves the
// stack pointer back: so no
// frame of the wipe's own is left below the area, and the zeros reach the
// word right below the frame (on Windows, the frame's bottom 32 bytes,
// where the callees kept their register arguments). The calling function
// calls others, so the compiler keeps nothing below its stack pointer (no
// red zone is in use there). While the stack pointer is moved, no unwinder
// can walk the frame; nothing there calls or throws. Elsewhere a function
// of its own wipes an area of its frame, which starts a few words below the
// calling frame (its return address and saved registers lie between).
void wipe_stack_out_of_line(std::size_t bytes);

#if defined(_WIN32)
// The callees' home for their register arguments, which on Windows lies at
// the bottom of the caller's frame.
#  define TQV_WIPE_STACK_TOP "32"
#else
#  define TQV_WIPE_STACK_TOP "0"
#endif

// The vector registers the wipe writes: xmm0, and with 32- or 64-byte
// stores the upper halves of all of them (vzeroupper), which code built
// with AVX may hold values in.
#if defined(__AVX__)
#  define TQV_WIPE_VECTORS                                                                                             \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",         \
        "xmm13", "xmm14", "xmm15"
#else
#  define TQV_WIPE_VECTORS "xmm0"
#endif

// store_bytes: 16 (SSE2), 32 (a path that runs with AVX) or 64 (with
// AVX-512) bytes a store.
TQV_ALWAYS_INLINE void wipe_stack(std::size_t bytes, unsigned store_bytes) {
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
                         "sub $64, %%rcx\n\t"
                         "cmpb $32, %b[store]\n\t"
                         "jb 6f\n\t"
                         "vpxor %%xmm0, %%xmm0, %%xmm0\n\t"
                         "test %%rcx, %%rcx\n\t"
                         "js 8f\n\t"
                         "cmpb $64, %b[store]\n\t"
                         "jb 7f\n"
                         "9:\n\t"
                         "vmovdqu64 %%zmm0, (%%rdi)\n\t"
                         "add $64, %%rdi\n\t"
                         "sub $64, %%rcx\n\t"
                         "jns 9b\n\t"
                         "jmp 8f\n"
                         "7:\n\t"
                         "vmovdqu %%ymm0, (%%rdi)\n\t"
                         "vmovdqu %%ymm0, 32(%%rdi)\n\t"
                         "add $64, %%rdi\n\t"
                         "sub $64, %%rcx\n\t"
                         "jns 7b\n"
                         "8:\n\t"
                         "vzeroupper\n\t"
                         "jmp 4f\n"
                         "6:\n\t"
                         "pxor %%xmm0, %%xmm0\n\t"
                         "test %%rcx, %%rcx\n\t"
                         "js 4f\n"
                         "3:\n\t"
                         "movups %%xmm0, (%%rdi)\n\t"
                         "movups %%xmm0, 16(%%rdi)\n\t"
                         "movups %%xmm0, 32(%%rdi)\n\t"
                         "movups %%xmm0, 48(%%rdi)\n\t"
                         "add $64, %%rdi\n\t"
                         "sub $64, %%rcx\n\t"
                         "jns 3b\n"
                         "4:\n\t"
                         "add $64, %%rcx\n\t"
                         "jz 5f\n\t"
                         "rep stosb\n"
                         "5:\n\t"
                         "mov %%rdx, %%rsp"
                         : "+c"(bytes)
                         : "a"(0), [store] "r"(store_bytes)
                         : "rdx", "rdi", TQV_WIPE_VECTORS, "cc", "memory");
#else
    (void)store_bytes;
    wipe_stack_out_of_line(bytes);
#endif
}
#undef TQV_WIPE_STACK_TOP
#undef TQV_WIPE_VECTORS

// Wipes an object (a key schedule, a block buffer) in full.
template <typename T>
void secure_wipe(T& object) {
    secure_wipe(&object, sizeof object);
}

} // namespace tqv

#endif
