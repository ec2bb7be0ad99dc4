#include "wipe.h"

namespace tqv {

void secure_wipe(void *p, std::size_t n) {
    // Volatile stores must all happen; the empty asm with a memory clobber
    // additionally tells the optimiser that the zeros may be observed.
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = 0;
#if defined(__GNUC__) || defined(__clang__)
    __asm__ __volatile__("" : : "r"(p) : "memory");
#endif
}

} // namespace tqv
