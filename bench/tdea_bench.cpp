// Triple-DES throughput of tqVelmora against two peers, OpenSSL's libcrypto
// (EVP_des_ede3_cbc / _ecb) and libgcrypt (GCRY_CIPHER_3DES), side by side
// in one process: CBC and ECB, encrypt and decrypt, 16 B to 1 MiB, the key
// set up on every call on every side (as each of our calls does it), and
// ours once per instruction-set path that this CPU runs. After the runs it
// prints, for every path, the ratio to the faster peer at each size next to
// its target.
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cpu_paths.h"
#include "tqVelmora.h"

namespace {

const std::uint8_t kKey[24] = {0x3A, 0x7C, 0x19, 0xE0, 0x5B, 0x62, 0xD4, 0x8F, 0x9E, 0x1A, 0x0C, 0x35,
                               0xB7, 0xD2, 0x84, 0x6E, 0x5F, 0x09, 0xA1, 0xC3, 0xE8, 0x2B, 0x7D, 0x64};
const std::uint8_t kIv[8] = {0x5B, 0x2E, 0x7A, 0x1D, 0x0C, 0x9F, 0x4E, 0x38};

const std::size_t kSizes[] = {16, 64, 1024, 65536, 1048576};

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return v;
}

struct Op {
    const char* name; // "cbc_encrypt" ...
    bool cbc, encrypt;
};
const Op kOps[] = {{"cbc_encrypt", true, true},
                   {"cbc_decrypt", true, false},
                   {"ecb_encrypt", false, true},
                   {"ecb_decrypt", false, false}};

void finish(benchmark::State& state, std::size_t n) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void ours(benchmark::State& state, Op op, std::size_t n, tqv::cpu::Path path) {
    tqv::cpu::select(path);
    auto buf = pattern(n);
    for (auto _ : state) {
        if (TDEA_BytesMode(buf.data(), buf.data(), static_cast<int32_t>(n), kKey,
                           op.encrypt ? TQV_ENCRYPT : TQV_DECRYPT, op.cbc ? "CBC" : "ECB", kIv) != TQV_OK) {
            state.SkipWithError("TDEA_BytesMode failed");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    finish(state, n);
}

// The cipher is fetched once; each call sets the key and IV up afresh and
// runs one message through, padding off.
void openssl(benchmark::State& state, Op op, std::size_t n) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, op.cbc ? "DES-EDE3-CBC" : "DES-EDE3-ECB", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    auto in = pattern(n);
    std::vector<std::uint8_t> out(n + 8);
    for (auto _ : state) {
        int len = 0, fin = 0;
        if (!EVP_CipherInit_ex(ctx, cipher, nullptr, kKey, op.cbc ? kIv : nullptr, op.encrypt ? 1 : 0) ||
            !EVP_CIPHER_CTX_set_padding(ctx, 0) ||
            !EVP_CipherUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(n)) ||
            !EVP_CipherFinal_ex(ctx, out.data() + len, &fin)) {
            state.SkipWithError("EVP failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    finish(state, n);
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
}

// A handle per call too: libgcrypt's key schedule lives in the handle.
void gcrypt(benchmark::State& state, Op op, std::size_t n) {
    auto buf = pattern(n);
    for (auto _ : state) {
        gcry_cipher_hd_t h = nullptr;
        bool ok =
            gcry_cipher_open(&h, GCRY_CIPHER_3DES, op.cbc ? GCRY_CIPHER_MODE_CBC : GCRY_CIPHER_MODE_ECB, 0) == 0 &&
            gcry_cipher_setkey(h, kKey, sizeof kKey) == 0 && (!op.cbc || gcry_cipher_setiv(h, kIv, 8) == 0);
        if (ok)
            ok = (op.encrypt ? gcry_cipher_encrypt(h, buf.data(), n, nullptr, 0)
                             : gcry_cipher_decrypt(h, buf.data(), n, nullptr, 0)) == 0;
        gcry_cipher_close(h);
        if (!ok) {
            state.SkipWithError("libgcrypt failed");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    finish(state, n);
}

// One row of the table: an operation at a size, its peers' and each path's
// benchmark names.
struct Row {
    Op op;
    std::size_t size;
    std::string openssl, gcrypt;
    std::vector<std::pair<tqv::cpu::Path, std::string>> ours;
};

std::vector<Row> register_all() {
    std::vector<Row> rows;
    for (const Op& op : kOps)
        for (std::size_t n : kSizes) {
            const std::string base = std::string(op.name) + "/" + std::to_string(n) + "/";
            Row row{op, n, base + "openssl", base + "gcrypt", {}};
            benchmark::RegisterBenchmark(row.openssl.c_str(), [op, n](benchmark::State& s) { openssl(s, op, n); });
            benchmark::RegisterBenchmark(row.gcrypt.c_str(), [op, n](benchmark::State& s) { gcrypt(s, op, n); });
            for (tqv::cpu::Path path : tqv::cpu::kPaths) {
                if (!tqv::cpu::can_run(path)) continue;
                const std::string name = base + "ours-" + tqv::cpu::path_name(path);
                benchmark::RegisterBenchmark(name.c_str(),
                                             [op, n, path](benchmark::State& s) { ours(s, op, n, path); });
                row.ours.emplace_back(path, name);
            }
            rows.push_back(row);
        }
    return rows;
}

// The wanted ratio to the faster peer, 0 for none.
double target(const Row& row, tqv::cpu::Path path) {
    using tqv::cpu::Path;
    const bool wide = path == Path::avx512 || path == Path::avx512_vbmi;
    if (row.op.cbc && row.op.encrypt) {
        if (row.size < 1024) return 0;
        switch (path) {
        case Path::avx512_vbmi: return 1.0;
        case Path::avx2: return 1.0;
        case Path::portable: return 0.25;
        default: return 0;
        }
    }
    const bool cbc = row.op.cbc; // decryption: encryption is above
    if (wide) return !cbc && row.size >= 65536 ? 36 : 0;
    if (path != Path::avx2) return 0;
    if (row.size >= 65536) return cbc ? 13 : 26;
    if (row.size == 1024) return cbc ? 6.5 : 12;
    return 1;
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

void print_ratios(const std::vector<Row>& rows, const std::map<std::string, double>& bps) {
    const auto mbps = [&](const std::string& name) {
        const auto it = bps.find(name);
        return it == bps.end() ? 0.0 : it->second / 1e6;
    };
    std::printf("\nMB/s, and ours / the faster peer (target in brackets, * where missed)\n");
    std::printf("%-20s %9s %9s", "benchmark", "OpenSSL", "gcrypt");
    if (!rows.empty())
        for (const auto& [path, name] : rows.front().ours) std::printf(" %22s", tqv::cpu::path_name(path));
    std::printf("\n");
    for (const Row& row : rows) {
        const double peer = std::max(mbps(row.openssl), mbps(row.gcrypt));
        if (peer == 0) continue; // filtered out
        std::printf("%-20s %9.1f %9.1f", (std::string(row.op.name) + "/" + std::to_string(row.size)).c_str(),
                    mbps(row.openssl), mbps(row.gcrypt));
        for (const auto& [path, name] : row.ours) {
            const double ratio = mbps(name) / peer, want = target(row, path);
            char cell[64];
            if (want > 0)
                std::snprintf(cell, sizeof cell, "%8.1f %6.2fx [%g]%s", mbps(name), ratio, want,
                              ratio >= want ? " " : "*");
            else
                std::snprintf(cell, sizeof cell, "%8.1f %6.2fx     ", mbps(name), ratio);
            std::printf(" %22s", cell);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!gcry_check_version(GCRYPT_VERSION)) {
        std::fprintf(stderr, "libgcrypt version mismatch\n");
        return 1;
    }
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    const auto rows = register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(rows, reporter.bytesPerSecond);
    benchmark::Shutdown();
    return 0;
}
