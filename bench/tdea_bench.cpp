// Throughput of tqVelmora against OpenSSL's libcrypto, side by side in one
// process: Triple-DES CBC (encrypt and decrypt; key setup on every call for
// both, as each of our calls does it). After the runs it prints each ratio,
// ours / OpenSSL, next to its target. Hex is in hex_bench.cpp.
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tqVelmora.h"

namespace {

const std::uint8_t kKey[24] = {0x3A, 0x7C, 0x19, 0xE0, 0x5B, 0x62, 0xD4, 0x8F, 0x9E, 0x1A, 0x0C, 0x35,
                               0xB7, 0xD2, 0x84, 0x6E, 0x5F, 0x09, 0xA1, 0xC3, 0xE8, 0x2B, 0x7D, 0x64};
const std::uint8_t kIv[8] = {0x5B, 0x2E, 0x7A, 0x1D, 0x0C, 0x9F, 0x4E, 0x38};

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return v;
}

void ours_cbc(benchmark::State& state, std::size_t n, bool encrypt) {
    auto buf = pattern(n);
    for (auto _ : state) {
        if (TDEA_BytesMode(buf.data(), buf.data(), static_cast<int32_t>(n), kKey, encrypt ? TQV_ENCRYPT : TQV_DECRYPT,
                           "CBC", kIv) != TQV_OK) {
            state.SkipWithError("TDEA_BytesMode failed");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// The cipher is fetched once; each call sets the key and IV up afresh and
// runs one message through, padding off, as TDEA_BytesMode does.
void openssl_cbc(benchmark::State& state, std::size_t n, bool encrypt) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    auto in = pattern(n);
    std::vector<std::uint8_t> out(n + 8);
    for (auto _ : state) {
        int len = 0, fin = 0;
        if (!EVP_CipherInit_ex(ctx, cipher, nullptr, kKey, kIv, encrypt ? 1 : 0) ||
            !EVP_CIPHER_CTX_set_padding(ctx, 0) ||
            !EVP_CipherUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(n)) ||
            !EVP_CipherFinal_ex(ctx, out.data() + len, &fin)) {
            state.SkipWithError("EVP failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
}

// A comparison row: the two benchmarks' names and the wanted ratio (0: none).
struct Pair {
    std::string what;
    std::string ours, peer;
    double targetRatio;
    double targetGBps; // absolute target for ours (0: none)
};

std::vector<Pair> register_all() {
    std::vector<Pair> pairs;
    const auto add = [&](const std::string& what, auto oursFn, auto peerFn, double ratio, double gbps) {
        const std::string o = what + "/ours", p = what + "/openssl";
        benchmark::RegisterBenchmark(o.c_str(), oursFn);
        benchmark::RegisterBenchmark(p.c_str(), peerFn);
        pairs.push_back({what, o, p, ratio, gbps});
    };
    for (std::size_t n : {std::size_t{16}, std::size_t{1024}, std::size_t{65536}}) {
        const bool big = n >= 1024;
        add(
            "cbc_encrypt/" + std::to_string(n), [n](benchmark::State& s) { ours_cbc(s, n, true); },
            [n](benchmark::State& s) { openssl_cbc(s, n, true); }, big ? 1.2 : 0, 0);
        add(
            "cbc_decrypt/" + std::to_string(n), [n](benchmark::State& s) { ours_cbc(s, n, false); },
            [n](benchmark::State& s) { openssl_cbc(s, n, false); }, big ? 2.0 : 0, 0);
    }
    return pairs;
}

// Prints the usual console output and keeps each run's throughput.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> bytesPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) bytesPerSecond[run.benchmark_name()] = it->second.value;
        }
    }
};

void print_ratios(const std::vector<Pair>& pairs, const std::map<std::string, double>& bps) {
    std::printf("\n%-20s %12s %12s %8s  %s\n", "benchmark", "ours MB/s", "OpenSSL MB/s", "ratio", "target");
    for (const auto& p : pairs) {
        const auto o = bps.find(p.ours), q = bps.find(p.peer);
        if (o == bps.end() || q == bps.end()) continue; // filtered out
        const double ratio = o->second / q->second;
        std::string target = "-";
        if (p.targetRatio > 0) {
            char t[48];
            std::snprintf(t, sizeof t, ">= %.1fx %s", p.targetRatio, ratio >= p.targetRatio ? "met" : "MISSED");
            target = t;
        } else if (p.targetGBps > 0) {
            char t[48];
            const bool met = o->second >= p.targetGBps * 1e9;
            std::snprintf(t, sizeof t, ">= %.0f GB/s %s", p.targetGBps, met ? "met" : "MISSED");
            target = t;
        }
        std::printf("%-20s %12.1f %12.1f %7.2fx  %s\n", p.what.c_str(), o->second / 1e6, q->second / 1e6, ratio,
                    target.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto pairs = register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(pairs, reporter.bytesPerSecond);
    benchmark::Shutdown();
    return 0;
}
