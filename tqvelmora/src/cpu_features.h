// The x86 instruction sets that a path's code may use, and whether this CPU
// and its operating system run them. A path's table file, compiled with the
// path's flags, asks for kCompiledFor: every set that those flags let the
// compiler use, read from the compiler's own macros, so that the check
// cannot fall behind the flags. A flag for a set not named here must be
// added here too.
#ifndef TQVELMORA_CPU_FEATURES_H
#define TQVELMORA_CPU_FEATURES_H

#include <cstdint>

namespace tqv::cpu {

enum Feature : std::uint32_t {
    kMmx = 1u << 0,
    kFxsr = 1u << 1,
    kSse = 1u << 2,
    kSse2 = 1u << 3,
    kSse3 = 1u << 4,
    kSsse3 = 1u << 5,
    kSse41 = 1u << 6,
    kSse42 = 1u << 7, // with CRC32
    kPopcnt = 1u << 8,
    kXsave = 1u << 9,
    kAvx = 1u << 10,
    kFma = 1u << 11,
    kF16c = 1u << 12,
    kMovbe = 1u << 13,
    kAvx2 = 1u << 14,
    kBmi1 = 1u << 15,
    kBmi2 = 1u << 16,
    kLzcnt = 1u << 17,
    kAvx512f = 1u << 18,
    kAvx512dq = 1u << 19,
    kAvx512bw = 1u << 20,
    kAvx512vl = 1u << 21,
    kAvx512vbmi = 1u << 22,
    kAvx512vbmi2 = 1u << 23,
    kGfni = 1u << 24,
};
using Features = std::uint32_t;

// Whether this CPU has every set in `needed` and its operating system saves
// the registers they use (XCR0, through XGETBV). True for none.
bool runs(Features needed);

namespace {

// Internal linkage: each file that includes this gets the value of its own
// flags.
constexpr Features compiled_for() {
    Features f = 0;
#if defined(__MMX__)
    f |= kMmx;
#endif
#if defined(__FXSR__)
    f |= kFxsr;
#endif
#if defined(__SSE__)
    f |= kSse;
#endif
#if defined(__SSE2__)
    f |= kSse2;
#endif
#if defined(__SSE3__)
    f |= kSse3;
#endif
#if defined(__SSSE3__)
    f |= kSsse3;
#endif
#if defined(__SSE4_1__)
    f |= kSse41;
#endif
#if defined(__SSE4_2__) || defined(__CRC32__)
    f |= kSse42;
#endif
#if defined(__POPCNT__)
    f |= kPopcnt;
#endif
#if defined(__XSAVE__)
    f |= kXsave;
#endif
#if defined(__AVX__)
    f |= kAvx;
#endif
#if defined(__FMA__)
    f |= kFma;
#endif
#if defined(__F16C__)
    f |= kF16c;
#endif
#if defined(__MOVBE__)
    f |= kMovbe;
#endif
#if defined(__AVX2__)
    f |= kAvx2;
#endif
#if defined(__BMI__)
    f |= kBmi1;
#endif
#if defined(__BMI2__)
    f |= kBmi2;
#endif
#if defined(__LZCNT__)
    f |= kLzcnt;
#endif
#if defined(__AVX512F__)
    f |= kAvx512f;
#endif
#if defined(__AVX512DQ__)
    f |= kAvx512dq;
#endif
#if defined(__AVX512BW__)
    f |= kAvx512bw;
#endif
#if defined(__AVX512VL__)
    f |= kAvx512vl;
#endif
#if defined(__AVX512VBMI__)
    f |= kAvx512vbmi;
#endif
#if defined(__AVX512VBMI2__)
    f |= kAvx512vbmi2;
#endif
#if defined(__GFNI__)
    f |= kGfni;
#endif
    return f;
}

constexpr Features kCompiledFor = compiled_for();

} // namespace
} // namespace tqv::cpu

#endif
