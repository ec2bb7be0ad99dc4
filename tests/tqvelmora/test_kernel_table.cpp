// The choice of the library's kernel table: each path is offered exactly
// where the CPU and its operating system run every instruction set that the
// path's compile flags allow, as the compiler's own run-time check
// (__builtin_cpu_supports, which reads cpuid and XGETBV itself) sees them;
// the chosen table is the forced path's; and the short-input CBC
// decryption takes any number of blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu_paths.h"
#include "des_bitslice.h"
#include "des_short_inputs.h"
#include "kernel_table.h"
#include "wipe.h"

namespace tqvtest {
namespace {

using tqv::cpu::Path;

#if defined(TQVELMORA_X86_PATHS) || defined(__x86_64__)
// The sets of TQVELMORA_FLAGS_<path> (tqvelmora/TqVelmoraObjects.cmake).
bool cpu_runs_flags_of(Path path) {
    bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                __builtin_cpu_supports("popcnt");
#  if !defined(__clang__) // clang 14 has no name for LZCNT
    avx2 = avx2 && __builtin_cpu_supports("lzcnt");
#  endif
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    const bool vbmi = avx512 && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                      __builtin_cpu_supports("gfni");
    switch (path) {
    case Path::portable: return true;
    case Path::avx2: return avx2;
    case Path::avx512: return avx512;
    case Path::avx512_vbmi: return vbmi;
    }
    return false;
}

TEST(KernelTable, EachPathIsOfferedWhereTheCpuRunsItsFlags) {
    for (Path path : tqv::cpu::kPaths)
        EXPECT_EQ(tqv::cpu::can_run(path), cpu_runs_flags_of(path)) << tqv::cpu::path_name(path);
}
#endif

TEST(KernelTable, TheChosenTableIsTheForcedPathsAndEveryPathHasAName) {
    const Path forced = tqv::cpu::active();
    EXPECT_EQ(tqv::cpu::kernels().path, forced);
    for (Path path : tqv::cpu::kPaths) {
        Path named = Path::portable;
        ASSERT_TRUE(tqv::cpu::path_named(tqv::cpu::path_name(path), named));
        EXPECT_EQ(named, path);
    }
    Path none = forced;
    EXPECT_FALSE(tqv::cpu::path_named("avx-512", none));
    EXPECT_EQ(none, forced);
}

// short_cbc_decrypt of more blocks than its buffer holds, and of a few,
// against the bitsliced kernel, in place and apart.
TEST(ShortInputs, CbcDecryptionTakesAnyNumberOfBlocks) {
    const tqv::cpu::Kernels& kernels = tqv::cpu::kernels();
    std::uint8_t key[24];
    for (int i = 0; i < 24; ++i) key[i] = static_cast<std::uint8_t>(0x3d * i + 7);
    tqv::des::TdeaSchedule schedule;
    kernels.key_schedule(schedule, key, false);
    tqv::des::ParallelKey parallel;
    tqv::des::parallel_key_setup(parallel, key, false);
    for (std::size_t blocks : {std::size_t{1}, tqv::des::kMostShortBlocks, tqv::des::kMostShortBlocks + 1,
                               2 * tqv::des::kMostShortBlocks + 5}) {
        std::vector<std::uint8_t> cipher(8 * blocks);
        for (std::size_t i = 0; i < cipher.size(); ++i) cipher[i] = static_cast<std::uint8_t>(i * 131 + blocks);
        std::vector<std::uint8_t> want(cipher.size()), apart(cipher.size()), inPlace = cipher;
        std::uint8_t wantChain[8] = {1, 2, 3, 4, 5, 6, 7, 8}, chain[8] = {1, 2, 3, 4, 5, 6, 7, 8},
                     chainInPlace[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        tqv::des::cbc_decrypt_parallel(kernels, want.data(), cipher.data(), blocks, parallel, wantChain);
        tqv::des::short_cbc_decrypt(kernels, apart.data(), cipher.data(), blocks, schedule, chain);
        tqv::des::short_cbc_decrypt(kernels, inPlace.data(), inPlace.data(), blocks, schedule, chainInPlace);
        EXPECT_EQ(apart, want) << blocks << " blocks";
        EXPECT_EQ(inPlace, want) << blocks << " blocks, in place";
        EXPECT_EQ(std::vector<std::uint8_t>(chain, chain + 8), std::vector<std::uint8_t>(wantChain, wantChain + 8));
        EXPECT_EQ(std::vector<std::uint8_t>(chainInPlace, chainInPlace + 8),
                  std::vector<std::uint8_t>(wantChain, wantChain + 8));
    }
}

} // namespace
} // namespace tqvtest
