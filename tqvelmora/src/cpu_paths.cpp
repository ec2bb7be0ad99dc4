#include "cpu_paths.h"

#include <atomic>
#include <cstring>

#if defined(TQVELMORA_X86_PATHS)
#  include <cpuid.h>
#endif

namespace tqv::cpu {
namespace {

// -1 until the first call works it out. Every thread that races to set it
// stores the same value, so relaxed order is enough.
std::atomic<int> chosen{-1};

#if defined(TQVELMORA_X86_PATHS)

constexpr bool has(unsigned word, int bit) { return ((word >> bit) & 1u) != 0; }

// The register state that the operating system saves on a context switch
// (XCR0): a path may only use registers that survive one.
unsigned long long saved_state() {
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<unsigned long long>(hi) << 32) | lo;
}

Path widest_runnable() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return Path::portable;
    const bool osxsave = has(c, 27), avx = has(c, 28);
    if (!osxsave || !avx || __get_cpuid_max(0, nullptr) < 7) return Path::portable;
    const unsigned long long state = saved_state();
    constexpr unsigned long long kYmm = 0x6;  // SSE and AVX state
    constexpr unsigned long long kZmm = 0xe6; // and the opmask and upper ZMM state
    if ((state & kYmm) != kYmm) return Path::portable;

    __cpuid_count(7, 0, a, b, c, d);
    const bool avx2 = has(b, 5) && has(b, 3) && has(b, 8); // AVX2, BMI1, BMI2
    if (!avx2) return Path::portable;
    const bool avx512 = has(b, 16) && has(b, 17) && has(b, 30) && has(b, 31); // F, DQ, BW, VL
    if (!avx512 || (state & kZmm) != kZmm) return Path::avx2;
    const bool vbmi = has(c, 1) && has(c, 6) && has(c, 8); // VBMI, VBMI2, GFNI
    return vbmi ? Path::avx512_vbmi : Path::avx512;
}

#else

Path widest_runnable() { return Path::portable; }

#endif

} // namespace

const char* path_name(Path path) {
    switch (path) {
    case Path::portable: return "portable";
    case Path::avx2: return "avx2";
    case Path::avx512: return "avx512";
    case Path::avx512_vbmi: return "avx512-vbmi";
    }
    return "unknown";
}

bool path_named(const char* name, Path& path) {
    for (Path candidate : kPaths)
        if (std::strcmp(name, path_name(candidate)) == 0) {
            path = candidate;
            return true;
        }
    return false;
}

bool can_run(Path path) { return static_cast<int>(path) <= static_cast<int>(widest_runnable()); }

Path active() {
    int path = chosen.load(std::memory_order_relaxed);
    if (path < 0) {
        path = static_cast<int>(widest_runnable());
        chosen.store(path, std::memory_order_relaxed);
    }
    return static_cast<Path>(path);
}

bool select(Path path) {
    if (!can_run(path)) return false;
    chosen.store(static_cast<int>(path), std::memory_order_relaxed);
    return true;
}

} // namespace tqv::cpu
