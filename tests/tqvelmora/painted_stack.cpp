#include "painted_stack.h"

#include <algorithm>

namespace tqvtest {
namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// Makes the whole region usable: Windows commits a thread's stack a page at
// a time as it is probed in order, which the compiler does for this frame.
__attribute__((noinline)) void reach_painted_depth() {
    volatile unsigned char frame[kPaintedBytesMost + 8192];
    frame[0] = 0;
    frame[sizeof frame - 1] = 0;
}

// Paints the region below this frame, calls, and copies the region out,
// all without a call of its own below the stack pointer. Not instrumented:
// AddressSanitizer would check the region's shadow, which frames long gone
// may have left poisoned.
__attribute__((noinline, no_sanitize("address"))) void
paint_call_copy(std::uint8_t paint, void (*call)(void*), void* context, std::uint8_t* copy, std::size_t painted) {
    std::uintptr_t sp;
    __asm__ volatile("mov %%rsp, %0" : "=r"(sp));
    const std::uintptr_t low = sp - painted;
    {
        void* to = reinterpret_cast<void*>(low);
        std::size_t n = painted;
        __asm__ volatile("rep stosb" : "+D"(to), "+c"(n) : "a"(paint) : "memory");
    }
    call(context);
    {
        const void* from = reinterpret_cast<const void*>(low);
        void* to = copy;
        std::size_t n = painted;
        __asm__ volatile("rep movsb" : "+S"(from), "+D"(to), "+c"(n) : : "memory");
    }
}

#endif

} // namespace

std::size_t painted_bytes() {
    const tqv::cpu::StackDepths& stack = tqv::cpu::kernels().stack;
    const std::size_t deepest = std::max({stack.codec, stack.bytes_mode, stack.hex_mode}) + stack.bitslice;
    return std::min(kPaintedBytesMost, deepest + 64 * 1024);
}

StackImage stack_after(std::uint8_t paint, void (*call)(void*), void* context) {
    StackImage image;
    image.paint = paint;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    image.bytes.resize(painted_bytes());
    reach_painted_depth();
    paint_call_copy(paint, call, context, image.bytes.data(), image.bytes.size());
    // The copy runs from the lowest address up; depth 1 is the highest.
    std::reverse(image.bytes.begin(), image.bytes.end());
#else
    call(context);
#endif
    return image;
}

Footprint footprint(const StackImage& first, const StackImage& second, std::size_t beyond) {
    Footprint f;
    const std::size_t n = std::min(first.bytes.size(), second.bytes.size());
    for (std::size_t depth = 1; depth <= n; ++depth) {
        const std::uint8_t a = first.at(depth), b = second.at(depth);
        if (a != first.paint || b != second.paint) f.deepest_written = depth;
        const bool aKept = a != 0 && a != first.paint, bKept = b != 0 && b != second.paint;
        if (aKept || bKept) {
            f.deepest_kept = depth;
            f.deepest_kept_value = aKept ? a : b;
            if (depth > beyond) ++f.kept_bytes;
        }
    }
    f.near_the_end = n < 4096 || f.deepest_written > n - 4096;
    return f;
}

Footprint footprint_of(void (*call)(void*), void* context, std::size_t beyond) {
    const StackImage first = stack_after(0xa5, call, context);
    const StackImage second = stack_after(0x5a, call, context);
    return footprint(first, second, beyond);
}

} // namespace tqvtest
