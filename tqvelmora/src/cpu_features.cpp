#include "cpu_features.h"

#if defined(TQVELMORA_X86_PATHS)
#  include <cpuid.h>
#endif

namespace tqv::cpu {
namespace {

#if defined(TQVELMORA_X86_PATHS)

constexpr bool bit(unsigned word, int n) { return ((word >> n) & 1u) != 0; }

// The register state that the operating system saves on a context switch
// (XCR0): a path may only use registers that survive one.
unsigned long long saved_state() {
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<unsigned long long>(hi) << 32) | lo;
}

constexpr Features kAvxState = kAvx | kFma | kF16c | kAvx2;
constexpr Features kAvx512State = kAvx512f | kAvx512dq | kAvx512bw | kAvx512vl | kAvx512vbmi | kAvx512vbmi2;

Features present() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
    Features f = 0;
    const auto add = [&f](bool has, Features feature) {
        if (has) f |= feature;
    };
    add(bit(d, 23), kMmx);
    add(bit(d, 24), kFxsr);
    add(bit(d, 25), kSse);
    add(bit(d, 26), kSse2);
    add(bit(c, 0), kSse3);
    add(bit(c, 9), kSsse3);
    add(bit(c, 12), kFma);
    add(bit(c, 19), kSse41);
    add(bit(c, 20), kSse42);
    add(bit(c, 22), kMovbe);
    add(bit(c, 23), kPopcnt);
    add(bit(c, 26), kXsave);
    add(bit(c, 28), kAvx);
    add(bit(c, 29), kF16c);
    const bool osxsave = bit(c, 27);
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        add(bit(b, 3), kBmi1);
        add(bit(b, 5), kAvx2);
        add(bit(b, 8), kBmi2);
        add(bit(b, 16), kAvx512f);
        add(bit(b, 17), kAvx512dq);
        add(bit(b, 30), kAvx512bw);
        add(bit(b, 31), kAvx512vl);
        add(bit(c, 1), kAvx512vbmi);
        add(bit(c, 6), kAvx512vbmi2);
        add(bit(c, 8), kGfni);
    }
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) add(bit(c, 5), kLzcnt);

    // Without the operating system's support for their registers, the
    // vector sets are as good as absent.
    const unsigned long long state = osxsave ? saved_state() : 0;
    constexpr unsigned long long kYmm = 0x6;  // SSE and AVX state
    constexpr unsigned long long kZmm = 0xe6; // and the opmask and upper ZMM state
    if ((state & kYmm) != kYmm) f &= ~(kAvxState | kAvx512State);
    if ((state & kZmm) != kZmm) f &= ~kAvx512State;
    return f;
}

#else

Features present() { return 0; }

#endif

} // namespace

bool runs(Features needed) { return (present() & needed) == needed; }

} // namespace tqv::cpu
