// How near the AVX2 bitsliced round comes to its op-count limit: times
// des_pass (16 rounds on 256 blocks, the work area in cache) on this core
// and compares it with the time of the same number of independent vector
// logic operations at full issue rate, measured here too, so that no
// clock rate is assumed. Also times rounds that do not depend on each
// other, which tells whether the rounds' chain through the halves costs
// anything. Pin it to one core: taskset -c N bin/tqvelmora_round_probe.
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "des_bitslice_kernel.h"
#include "des_bitslice_ymm.h"
#include "des_sbox_circuits.h"

namespace {

using tqv::des::bitslice::Ymm;
using Clock = std::chrono::steady_clock;

double ns_since(Clock::time_point t0) { return std::chrono::duration<double, std::nano>(Clock::now() - t0).count(); }

// Nanoseconds per vector logic operation when they issue at the full rate:
// twelve independent chains, which hide a latency of up to three cycles at
// four a cycle.
double logic_op_ns() {
    double best = 1e99;
    for (int rep = 0; rep < 5; ++rep) {
        const long n = 20000000;
        const auto t0 = Clock::now();
        for (long i = 0; i < n; ++i)
            asm volatile("vpxor %%ymm0, %%ymm15, %%ymm0\n vpxor %%ymm1, %%ymm15, %%ymm1\n"
                         "vpxor %%ymm2, %%ymm15, %%ymm2\n vpxor %%ymm3, %%ymm15, %%ymm3\n"
                         "vpxor %%ymm4, %%ymm15, %%ymm4\n vpxor %%ymm5, %%ymm15, %%ymm5\n"
                         "vpxor %%ymm6, %%ymm15, %%ymm6\n vpxor %%ymm7, %%ymm15, %%ymm7\n"
                         "vpxor %%ymm8, %%ymm15, %%ymm8\n vpxor %%ymm9, %%ymm15, %%ymm9\n"
                         "vpxor %%ymm10, %%ymm15, %%ymm10\n vpxor %%ymm11, %%ymm15, %%ymm11\n" ::
                             : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                               "xmm11");
        best = std::min(best, ns_since(t0) / (12.0 * n));
    }
    return best;
}

// A word that counts the gates applied to it, to count the circuits'.
int g_gates = 0;
struct Counter {
    using V = int;
    static V and_(V, V) { return ++g_gates; }
    static V or_(V, V) { return ++g_gates; }
    static V xor_(V, V) { return ++g_gates; }
    static V andnot(V, V) { return ++g_gates; }
    static V not_(V) { return ++g_gates; }
};

template <int... kBoxes>
int circuit_gates(std::integer_sequence<int, kBoxes...>) {
    g_gates = 0;
    int x[6] = {}, y[4] = {};
    (tqv::des::bitslice::sbox<Counter, false, kBoxes>(x, y), ...);
    return g_gates;
}

// Rounds that read one fixed half and write the other: no round waits for
// the one before.
TQV_NEVER_INLINE void independent_rounds(__m256i* l, const __m256i* r, const std::int32_t* sub, int n) {
    for (int i = 0; i < n; ++i) {
        tqv::des::bitslice::round<Ymm, false, false>(l, r, sub);
        asm volatile("" ::: "memory");
    }
}

} // namespace

int main() {
    if (!__builtin_cpu_supports("avx2")) {
        std::printf("this CPU has no AVX2\n");
        return 0;
    }
    // The gates of a round: the eight circuits, 48 key XORs, 32 output XORs.
    const int gates = 48 + 32 + circuit_gates(std::make_integer_sequence<int, 8>());

    alignas(64) static __m256i words[64], fixed[64];
    for (int i = 0; i < 64; ++i)
        words[i] = fixed[i] = _mm256_set1_epi64x(static_cast<long long>(0x9e3779b97f4a7c15ull * (i + 1)));
    alignas(64) static std::int32_t key[2 * tqv::des::ParallelKey::kHalfWindow + 32];
    for (std::size_t i = 0; i < sizeof key / sizeof key[0]; ++i) key[i] = i % 3 != 0 ? -1 : 0;

    const double op_ns = logic_op_ns();
    double chained = 1e99, independent = 1e99;
    for (int rep = 0; rep < 7; ++rep) {
        const int n = 20000;
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            __m256i* a = words;
            __m256i* b = words + 1;
            const std::int32_t* k = key;
            bool decrypt = i % 2 != 0;
            asm volatile("" : "+r"(a), "+r"(b), "+r"(k), "+r"(decrypt)); // one copy, as the library's
            tqv::des::bitslice::des_pass<Ymm, false>(a, b, k, decrypt);
        }
        chained = std::min(chained, ns_since(t0) / (16.0 * n));
        __m256i* l = words;
        const __m256i* r = fixed + 1;
        const std::int32_t* k = key;
        asm volatile("" : "+r"(l), "+r"(r), "+r"(k));
        t0 = Clock::now();
        independent_rounds(l, r, k, 16 * n);
        independent = std::min(independent, ns_since(t0) / (16.0 * n));
    }
    std::uint64_t sum = 0;
    for (const __m256i& w : words) sum += static_cast<std::uint64_t>(_mm256_extract_epi64(w, 0));
    std::printf("%d vector logic operations a round; at the full issue rate %.2f ns (%.4f ns each, %.2f GHz x 4)\n",
                gates, gates * op_ns, op_ns, 1 / (4 * op_ns));
    // A cycle is the time of four operations at the full rate.
    std::printf("round:             %6.2f ns = %5.1f cycles, %5.1f%% of the op-count limit\n", chained,
                chained / (4 * op_ns), 100 * gates * op_ns / chained);
    std::printf("independent round: %6.2f ns = %5.1f cycles, %5.1f%% of the op-count limit\n", independent,
                independent / (4 * op_ns), 100 * gates * op_ns / independent);
    std::printf("(checksum %llx)\n", static_cast<unsigned long long>(sum & 0xff));
    return 0;
}
