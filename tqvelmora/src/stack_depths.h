// How far below a caller's frame a call writes the stack, per kind of call,
// for the wipe that follows it (wipe.h): each path's table
// (kernel_table.h) gives its own, since the paths' kernels keep frames of
// different sizes. tests/tqvelmora/test_stack_wipe.cpp fails where a call
// leaves anything deeper than its figure reaches. Each figure is the
// deepest such a call went in the g++ build, at least 500 bytes more
// (about 1 KiB more for the bitsliced kernels), which also covers the
// MinGW-w64 build, whose Windows frames go a few hundred bytes deeper.
// Measured with g++ 12 / MinGW-w64 GCC 12 (Linux / Windows): TDEA_BytesMode
// 3.0 / 3.4 KiB, TDEA_HexMode 7.0 / 7.5 KiB (its frame holds a piece of
// 4 KiB), codec up to 0.9 KiB on Linux (AVX2 hex decoding), bitsliced
// kernels below their caller 0.5 / 0.7 KiB portable, 1.1 / 1.5 KiB AVX2,
// 2.2 / 2.2 KiB AVX-512.
#ifndef TQVELMORA_STACK_DEPTHS_H
#define TQVELMORA_STACK_DEPTHS_H

#include <cstddef>

namespace tqv::cpu {

struct StackDepths {
    // Below the exported function's frame: a hex or padding operation, and
    // TDEA_BytesMode and TDEA_HexMode but for the bitsliced kernel's frames.
    std::size_t codec, bytes_mode, hex_mode;
    // Below the frame that calls the bitsliced kernel and holds its work
    // area, which the kernel wipes itself (des_bitslice.h).
    std::size_t bitslice;
    // How many bytes the wipe may zero a store: 16, 32 where the path runs
    // with AVX, 64 with AVX-512.
    unsigned store_bytes;
};

#if defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define TQV_STACK_INSTRUMENTED 1
#  endif
#endif
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
#  define TQV_STACK_INSTRUMENTED 1
#endif

// Unoptimised code keeps every temporary of the inlined kernels in a slot
// of its own, which AddressSanitizer pads with redzones: such frames went
// down to 190 KiB (the AVX-512 batch; 160 KiB for a hex conversion).
// Such a build wipes this much below every operation, whatever the path,
// which reaches below the bitsliced kernel's frames too.
inline constexpr std::size_t kInstrumentedStackBytes = 256 * 1024;

// A path's figures for an optimised build, as this build uses them.
#if defined(TQV_STACK_INSTRUMENTED)
constexpr StackDepths for_this_build(StackDepths optimised) {
    constexpr std::size_t all = kInstrumentedStackBytes;
    return {all, all, all, 0, optimised.store_bytes};
}
#else
constexpr StackDepths for_this_build(StackDepths optimised) { return optimised; }
#endif

} // namespace tqv::cpu

#endif
