#include "wipe.h"

#include <cstring>

#include "always_inline.h"
#include "stack_depths.h"

namespace tqv {

void secure_wipe(void* p, std::size_t n) {
#if defined(__GNUC__) || defined(__clang__)
    // The asm takes the pointer and may read any memory, so the zeros must
    // be in place before it: the optimiser cannot drop the memset.
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
#else
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = 0;
#endif
}

TQV_NEVER_INLINE void wipe_stack_out_of_line(std::size_t bytes) {
    // A frame of the largest size asked for, laid where the callee's was.
#if defined(TQV_STACK_INSTRUMENTED)
    constexpr std::size_t kMax = cpu::kInstrumentedStackBytes;
#else
    constexpr std::size_t kMax = 16384;
#endif
    unsigned char area[kMax];
    const std::size_t n = bytes < kMax ? bytes : kMax;
    secure_wipe(area + (kMax - n), n); // the top: nearest the caller
}

} // namespace tqv
