// Throughput of tqVelmora's hex encoding and decoding on every instruction-set
// path this CPU runs, beside OpenSSL's hex functions and a memcpy of the same
// hex text (the floor: no codec can beat copying its text), all in one
// process; and TDEA_HexMode beside TDEA_BytesMode on the same data. After the
// runs it prints one table and each ratio next to its target.
//
// Every rate counts bytes of binary data: the input of an encoding, the
// output of a decoding, the bytes of a Triple-DES message. memcpy copies the
// 2n characters of the text for n bytes.
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cpu_paths.h"
#include "tqVelmora.h"

namespace {

using tqv::cpu::Path;

constexpr std::size_t kSizes[] = {16, 64, 1024, 65536, 1 << 20};
constexpr std::size_t kTdeaSize = 65536;

const char kKeyHex[] = "3A7C19E05B62D48F9E1A0C35B7D2846E5F09A1C3E82B7D64";
const char kIvHex[] = "5B2E7A1D0C9F4E38";
const std::uint8_t kKey[24] = {0x3A, 0x7C, 0x19, 0xE0, 0x5B, 0x62, 0xD4, 0x8F, 0x9E, 0x1A, 0x0C, 0x35,
                               0xB7, 0xD2, 0x84, 0x6E, 0x5F, 0x09, 0xA1, 0xC3, 0xE8, 0x2B, 0x7D, 0x64};
const std::uint8_t kIv[8] = {0x5B, 0x2E, 0x7A, 0x1D, 0x0C, 0x9F, 0x4E, 0x38};

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return v;
}

// The hex of pattern(n), in mixed case so that decoding sees both.
std::string hex_text(std::size_t n) {
    static constexpr char kDigits[] = "0123456789ABCDEF0123456789abcdef";
    const auto bytes = pattern(n);
    std::string s(2 * n, ' ');
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned lower = (i & 1) * 16;
        s[2 * i] = kDigits[lower + (bytes[i] >> 4)];
        s[2 * i + 1] = kDigits[lower + (bytes[i] & 15)];
    }
    return s;
}

void take(benchmark::State& state, Path path) {
    if (!tqv::cpu::select(path)) state.SkipWithError("this CPU cannot run the path");
}

void done(benchmark::State& state, std::size_t n) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void ours_encode(benchmark::State& state, Path path, std::size_t n) {
    take(state, path);
    const auto in = pattern(n);
    std::string out(2 * n, ' ');
    for (auto _ : state) {
        if (CNV_HexStrFromBytes(out.data(), static_cast<int32_t>(out.size()), in.data(), static_cast<int32_t>(n)) !=
            static_cast<int32_t>(2 * n)) {
            state.SkipWithError("CNV_HexStrFromBytes failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    done(state, n);
}

void ours_decode(benchmark::State& state, Path path, std::size_t n) {
    take(state, path);
    const std::string in = hex_text(n);
    std::vector<std::uint8_t> out(n);
    for (auto _ : state) {
        if (CNV_BytesFromHexStr(out.data(), static_cast<int32_t>(n), in.c_str()) != static_cast<int32_t>(n)) {
            state.SkipWithError("CNV_BytesFromHexStr failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    done(state, n);
}

void openssl_encode(benchmark::State& state, std::size_t n) {
    const auto in = pattern(n);
    std::string out(2 * n + 1, ' ');
    for (auto _ : state) {
        std::size_t written = 0;
        if (!OPENSSL_buf2hexstr_ex(out.data(), out.size(), &written, in.data(), n, '\0')) {
            state.SkipWithError("OPENSSL_buf2hexstr_ex failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    done(state, n);
}

void openssl_decode(benchmark::State& state, std::size_t n) {
    const std::string in = hex_text(n);
    std::vector<std::uint8_t> out(n);
    for (auto _ : state) {
        std::size_t written = 0;
        if (!OPENSSL_hexstr2buf_ex(out.data(), n, &written, in.c_str(), '\0')) {
            state.SkipWithError("OPENSSL_hexstr2buf_ex failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    done(state, n);
}

void memcpy_text(benchmark::State& state, std::size_t n) {
    const std::string in = hex_text(n);
    std::string out(2 * n, ' ');
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), 2 * n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    done(state, n);
}

void tdea_bytes(benchmark::State& state, Path path, std::size_t n, bool encrypt) {
    take(state, path);
    auto buf = pattern(n);
    for (auto _ : state) {
        if (TDEA_BytesMode(buf.data(), buf.data(), static_cast<int32_t>(n), kKey, encrypt ? TQV_ENCRYPT : TQV_DECRYPT,
                           "CBC", kIv) != TQV_OK) {
            state.SkipWithError("TDEA_BytesMode failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    done(state, n);
}

// In place, as the hex round trip of the program calls it.
void tdea_hex(benchmark::State& state, Path path, std::size_t n, bool encrypt) {
    take(state, path);
    std::string text = hex_text(n);
    for (auto _ : state) {
        if (TDEA_HexMode(text.data(), text.c_str(), kKeyHex, encrypt ? TQV_ENCRYPT : TQV_DECRYPT, "CBC", kIvHex) !=
            TQV_OK) {
            state.SkipWithError("TDEA_HexMode failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    done(state, n);
}

std::string name(const std::string& what, std::size_t n, const std::string& who) {
    return what + "/" + std::to_string(n) + "/" + who;
}

// The paths this CPU runs, narrowest first.
std::vector<Path> runnable_paths() {
    std::vector<Path> paths;
    for (Path path : tqv::cpu::kPaths)
        if (tqv::cpu::can_run(path)) paths.push_back(path);
    return paths;
}

void register_all() {
    for (const char* what : {"hex_encode", "hex_decode"}) {
        const bool encode = std::strcmp(what, "hex_encode") == 0;
        for (std::size_t n : kSizes) {
            for (Path path : runnable_paths())
                benchmark::RegisterBenchmark(
                    name(what, n, tqv::cpu::path_name(path)).c_str(),
                    [=](benchmark::State& s) { encode ? ours_encode(s, path, n) : ours_decode(s, path, n); });
            benchmark::RegisterBenchmark(name(what, n, "openssl").c_str(), [=](benchmark::State& s) {
                encode ? openssl_encode(s, n) : openssl_decode(s, n);
            });
            benchmark::RegisterBenchmark(name(what, n, "memcpy").c_str(),
                                         [=](benchmark::State& s) { memcpy_text(s, n); });
        }
    }
    for (bool encrypt : {true, false}) {
        const std::string direction = encrypt ? "encrypt" : "decrypt";
        for (Path path : runnable_paths()) {
            benchmark::RegisterBenchmark(
                name("tdea_bytes_cbc_" + direction, kTdeaSize, tqv::cpu::path_name(path)).c_str(),
                [=](benchmark::State& s) { tdea_bytes(s, path, kTdeaSize, encrypt); });
            benchmark::RegisterBenchmark(
                name("tdea_hex_cbc_" + direction, kTdeaSize, tqv::cpu::path_name(path)).c_str(),
                [=](benchmark::State& s) { tdea_hex(s, path, kTdeaSize, encrypt); });
        }
    }
}

// Prints the usual console output and keeps each run's throughput.
class RatesReporter : public benchmark::ConsoleReporter {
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

// GB/s of a benchmark, or 0 if it did not run (filtered out or failed).
double gbps(const std::map<std::string, double>& rates, const std::string& benchmark) {
    const auto it = rates.find(benchmark);
    return it == rates.end() ? 0 : it->second / 1e9;
}

void print_cell(double value, const char* format) {
    if (value > 0)
        std::printf(format, value);
    else
        std::printf("%9s", "-");
}

void print_table(const std::map<std::string, double>& rates) {
    const auto paths = runnable_paths();
    std::printf("\nhex, GB/s of binary data\n%-11s %8s", "operation", "bytes");
    for (Path path : paths) std::printf(" %11s", tqv::cpu::path_name(path));
    std::printf(" %9s %9s\n", "memcpy", "OpenSSL");
    for (const char* what : {"hex_encode", "hex_decode"}) {
        for (std::size_t n : kSizes) {
            std::printf("%-11s %8zu", what + 4, n);
            for (Path path : paths) {
                std::printf("  ");
                print_cell(gbps(rates, name(what, n, tqv::cpu::path_name(path))), "%9.2f");
            }
            std::printf(" ");
            print_cell(gbps(rates, name(what, n, "memcpy")), "%9.2f");
            std::printf(" ");
            print_cell(gbps(rates, name(what, n, "openssl")), "%9.2f");
            std::printf("\n");
        }
    }
}

// One target line: `value` against `wanted`, "met" or "MISSED".
void print_target(const std::string& what, double value, const char* unit, double wanted) {
    if (value <= 0) return;
    std::printf("%-44s %8.2f%-4s target >= %.2f%s %s\n", what.c_str(), value, unit, wanted, unit,
                value >= wanted ? "met" : "MISSED");
}

void print_targets(const std::map<std::string, double>& rates) {
    std::printf("\ntargets\n");
    for (const char* what : {"hex_encode", "hex_decode"}) {
        for (std::size_t n : {std::size_t{65536}, std::size_t{1 << 20}})
            print_target(name(what, n, "avx2"), gbps(rates, name(what, n, "avx2")), " GB/s", 10.0);
        // On short texts every wider path is at least as fast as the portable one.
        for (std::size_t n : {std::size_t{16}, std::size_t{64}}) {
            const double portable = gbps(rates, name(what, n, "portable"));
            for (Path path : runnable_paths()) {
                if (path == Path::portable || portable <= 0) continue;
                const std::string wide = name(what, n, tqv::cpu::path_name(path));
                print_target(wide + " / portable", gbps(rates, wide) / portable, "x", 1.0);
            }
        }
    }
    std::printf("\nTDEA_HexMode / TDEA_BytesMode, CBC, %zu bytes (no target: it should approach 1)\n", kTdeaSize);
    for (const char* direction : {"encrypt", "decrypt"})
        for (Path path : runnable_paths()) {
            const std::string who = tqv::cpu::path_name(path);
            const double bytes = gbps(rates, name(std::string("tdea_bytes_cbc_") + direction, kTdeaSize, who));
            const double hex = gbps(rates, name(std::string("tdea_hex_cbc_") + direction, kTdeaSize, who));
            if (bytes > 0 && hex > 0)
                std::printf("%-8s %-12s %8.3f GB/s hex  %8.3f GB/s bytes  ratio %.3f\n", direction, who.c_str(), hex,
                            bytes, hex / bytes);
        }
}

} // namespace

int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_table(reporter.bytesPerSecond);
    print_targets(reporter.bytesPerSecond);
    benchmark::Shutdown();
    return 0;
}
