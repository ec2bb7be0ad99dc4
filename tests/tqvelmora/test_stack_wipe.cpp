// After every exported operation the stack below its caller holds nothing
// but zeros where the call wrote, on every instruction-set path, for inputs
// that reach each kernel: the wipe after the call reaches as deep as its
// frames went. Each call runs twice on a stack painted below the caller
// (painted_stack.h), with two paints, so that a byte left holding anything
// but zero shows in one of the two runs. What the call may keep is its own
// frames, the exported function's and its wipe's: the same operation
// refused at its first argument check keeps exactly those, and nothing may
// be kept deeper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_table.h"
#include "painted_stack.h"
#include "test_support.h"
#include "tqVelmora.h"

namespace tqvtest {
namespace {

// The most that a refused call may keep: this test's call and the exported
// function's frame, a few words each in optimised code; unoptimised code
// with AddressSanitizer's redzones keeps about 1 KiB.
#if defined(TQV_STACK_INSTRUMENTED)
constexpr std::size_t kOwnFramesMost = 4096;
// Unoptimised, the exported function also keeps the locals of the way it
// takes in slots of its own frame, below those that a refused call writes:
// there its own frames are taken to be that many bytes.
constexpr bool kOwnFramesFull = true;
#else
constexpr std::size_t kOwnFramesMost = 1024;
constexpr bool kOwnFramesFull = false;
#endif

// One call of an operation, which `refuse` turns into the same call with a
// null pointer where the operation checks its first argument.
struct Call {
    std::string what;
    std::function<int32_t(bool refuse)> run;
    int32_t expected;
};

struct Running {
    const Call* call;
    bool refuse;
    int32_t result;
};

// The parts of a test's name, written one after another.
template <typename... Parts>
std::string name_of(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

void run_call(void* running) {
    auto& r = *static_cast<Running*>(running);
    r.result = r.call->run(r.refuse);
}

class StackWipe : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kCanPaintStack) GTEST_SKIP() << "paints the stack with x86-64 instructions";
    }

    void expect_wiped(const Call& call) {
        // A first call binds what any first call binds (the dynamic linker's
        // symbols), which a wipe after the call need not reach.
        Running running{&call, true, 1};
        run_call(&running);
        const Footprint own = footprint_of(&run_call, &running);
        ASSERT_LE(own.deepest_kept, kOwnFramesMost)
            << call.what << ": refused, the call keeps bytes " << own.deepest_kept << " bytes below its caller";
        EXPECT_NE(TQV_OK, running.result) << call.what << ": not refused";

        running = {&call, false, 1};
        run_call(&running);
        const std::size_t ownDepth = kOwnFramesFull ? std::max(own.deepest_kept, kOwnFramesMost) : own.deepest_kept;
        const Footprint f = footprint_of(&run_call, &running, ownDepth);
        EXPECT_EQ(call.expected, running.result) << call.what;
        EXPECT_FALSE(f.near_the_end) << call.what << ": wrote " << f.deepest_written
                                     << " bytes below its caller, near the end of the painted region";
        EXPECT_EQ(0u, f.kept_bytes) << call.what << ": " << f.kept_bytes << " bytes below its own frames (down to "
                                    << ownDepth << " bytes) are neither zero nor the paint, the deepest "
                                    << f.deepest_kept << " bytes below the caller (0x" << std::hex
                                    << int{f.deepest_kept_value} << std::dec
                                    << "): the wipe stops short of what the call wrote (down to " << f.deepest_written
                                    << " bytes)";
        if (f.deepest_written > deepest_) {
            deepest_ = f.deepest_written;
            deepest_what_ = call.what;
        }
    }

    void TearDown() override {
        if (deepest_ > 0)
            std::printf("[ written  ] %s: written or wiped down to %zu bytes below the caller\n", deepest_what_.c_str(),
                        deepest_);
    }

    // Block counts that reach the one-block serial kernel, the lane kernel,
    // the last short input, the first bitsliced batch, whole and partial
    // batches of every path, and several of them (a hex text of more than
    // one piece).
    static std::vector<std::size_t> block_counts() {
        const tqv::cpu::Kernels& k = tqv::cpu::kernels();
        std::vector<std::size_t> n = {1,   2,   k.lanes_from, k.serial_below - 1, k.serial_below, 64, 100, 256, 300,
                                      512, 700, 1100};
        std::sort(n.begin(), n.end());
        n.erase(std::unique(n.begin(), n.end()), n.end());
        return n;
    }

    std::mt19937 rng_{0x51a7c0deu};
    std::size_t deepest_ = 0;
    std::string deepest_what_;
};

struct Mode {
    const char* name;
    bool encrypt;
};
constexpr Mode kModes[] = {{"CBC", true}, {"CBC", false}, {"ECB", true}, {"ECB", false}};

std::string describe(const char* op, const Mode& m, std::size_t blocks) {
    return name_of(op, " ", m.name, m.encrypt ? " encrypt " : " decrypt ", blocks, " blocks");
}

TEST_F(StackWipe, TdeaBytesModeEveryModeAndKernel) {
    for (const Mode& m : kModes)
        for (const std::size_t blocks : block_counts()) {
            const Bytes key = random_bytes(rng_, 24), iv = random_bytes(rng_, 8), in = random_bytes(rng_, 8 * blocks);
            auto out = std::make_shared<Bytes>(in.size());
            expect_wiped({describe("TDEA_BytesMode", m, blocks),
                          [=](bool refuse) {
                              return TDEA_BytesMode(refuse ? nullptr : out->data(), in.data(),
                                                    static_cast<int32_t>(in.size()), key.data(),
                                                    m.encrypt ? TQV_ENCRYPT : TQV_DECRYPT, m.name, iv.data());
                          },
                          TQV_OK});
        }
}

TEST_F(StackWipe, TdeaHexModeEveryModeAndKernelAndRefusals) {
    for (const Mode& m : kModes)
        for (const std::size_t blocks : block_counts()) {
            const std::string key = to_hex(random_bytes(rng_, 24)), iv = to_lower(to_hex(random_bytes(rng_, 8)));
            const std::string in = to_hex(random_bytes(rng_, 8 * blocks));
            auto out = std::make_shared<std::string>(in.size(), ' ');
            expect_wiped({describe("TDEA_HexMode", m, blocks),
                          [=](bool refuse) {
                              return TDEA_HexMode(refuse ? nullptr : out->data(), in.c_str(), key.c_str(),
                                                  m.encrypt ? TQV_ENCRYPT : TQV_DECRYPT, m.name, iv.c_str());
                          },
                          TQV_OK});
        }
    // A key or IV text refused after its digits were decoded.
    const std::string in = to_hex(random_bytes(rng_, 64)), goodKey = to_hex(random_bytes(rng_, 24));
    const std::string goodIv = to_hex(random_bytes(rng_, 8));
    const struct {
        std::string what, key, iv;
        int32_t expected;
    } refusals[] = {
        {"TDEA_HexMode, a key text whose last digit is bad", goodKey.substr(0, 47) + "g", goodIv, TQV_E_BAD_KEY},
        {"TDEA_HexMode, an IV text one digit short", goodKey, goodIv.substr(0, 15), TQV_E_BAD_IV}};
    for (const auto& r : refusals) {
        auto out = std::make_shared<std::string>(in.size(), ' ');
        const std::string key = r.key, iv = r.iv;
        expect_wiped({r.what,
                      [=](bool refuse) {
                          return TDEA_HexMode(refuse ? nullptr : out->data(), in.c_str(), key.c_str(), TQV_DECRYPT,
                                              "CBC", iv.c_str());
                      },
                      r.expected});
    }
}

// Lengths around the hex kernels' vector widths and tails.
constexpr std::size_t kCodecLengths[] = {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 1000, 4097};

TEST_F(StackWipe, HexConversions) {
    for (const std::size_t n : kCodecLengths) {
        const Bytes bytes = random_bytes(rng_, n);
        const std::string hex = to_lower(to_hex(bytes));
        auto text = std::make_shared<std::string>(2 * n, ' ');
        auto decoded = std::make_shared<Bytes>(n);
        const auto length = static_cast<int32_t>(n);
        expect_wiped({name_of("CNV_HexStrFromBytes ", n, " bytes"),
                      [=](bool refuse) {
                          return CNV_HexStrFromBytes(text->data(), 2 * length, refuse ? nullptr : bytes.data(), length);
                      },
                      2 * length});
        expect_wiped(
            {name_of("CNV_BytesFromHexStr ", n, " bytes"),
             [=](bool refuse) { return CNV_BytesFromHexStr(decoded->data(), length, refuse ? nullptr : hex.c_str()); },
             length});
        expect_wiped({name_of("CNV_BytesFromHexStr sizing ", n, " bytes"),
                      [=](bool refuse) { return CNV_BytesFromHexStr(nullptr, 0, refuse ? nullptr : hex.c_str()); },
                      length});
        const std::string bad = hex.substr(0, hex.size() - 1) + "x";
        expect_wiped(
            {name_of("CNV_BytesFromHexStr, the last of ", 2 * n, " digits bad"),
             [=](bool refuse) { return CNV_BytesFromHexStr(decoded->data(), length, refuse ? nullptr : bad.c_str()); },
             TQV_E_BAD_HEX});
        // (A capacity of 0 would be the sizing call.)
        if (n > 1)
            expect_wiped({name_of("CNV_BytesFromHexStr ", n, " bytes into one byte less"),
                          [=](bool refuse) {
                              return CNV_BytesFromHexStr(decoded->data(), length - 1, refuse ? nullptr : hex.c_str());
                          },
                          TQV_E_BUFFER_TOO_SHORT});
    }
}

TEST_F(StackWipe, Padding) {
    for (const std::size_t n : kCodecLengths)
        for (const std::size_t block : {std::size_t{8}, std::size_t{255}}) {
            const std::size_t padded = (n / block + 1) * block;
            const Bytes bytes = random_bytes(rng_, n);
            const std::string hex = to_hex(bytes);
            Bytes withPad = bytes;
            withPad.resize(padded, static_cast<std::uint8_t>(padded - n));
            const std::string hexWithPad = to_lower(to_hex(withPad));
            Bytes badPad = withPad;
            badPad[n] ^= 1; // the first pad byte
            const std::string hexBadPad = to_hex(badPad);
            auto out = std::make_shared<Bytes>(padded);
            auto text = std::make_shared<std::string>(2 * padded, ' ');
            const auto length = static_cast<int32_t>(n), full = static_cast<int32_t>(padded);
            const auto blockLength = static_cast<int32_t>(block);
            const std::string of = name_of(" ", n, " bytes, blocks of ", block);
            expect_wiped({name_of("PAD_BytesBlock", of),
                          [=](bool refuse) {
                              return PAD_BytesBlock(out->data(), full, refuse ? nullptr : bytes.data(), length,
                                                    blockLength, 0);
                          },
                          full});
            expect_wiped({name_of("PAD_UnpadBytes", of),
                          [=](bool refuse) {
                              return PAD_UnpadBytes(refuse ? nullptr : out->data(), full, withPad.data(), full,
                                                    blockLength, 0);
                          },
                          length});
            expect_wiped({name_of("PAD_UnpadBytes, bad padding,", of),
                          [=](bool refuse) {
                              return PAD_UnpadBytes(refuse ? nullptr : out->data(), full, badPad.data(), full,
                                                    blockLength, 0);
                          },
                          TQV_E_BAD_PADDING});
            expect_wiped({name_of("PAD_HexBlock", of),
                          [=](bool refuse) {
                              return PAD_HexBlock(text->data(), 2 * full, refuse ? nullptr : hex.c_str(), blockLength,
                                                  0);
                          },
                          2 * full});
            expect_wiped({name_of("PAD_UnpadHex", of),
                          [=](bool refuse) {
                              return PAD_UnpadHex(refuse ? nullptr : text->data(), 2 * full, hexWithPad.c_str(),
                                                  blockLength, 0);
                          },
                          2 * length});
            expect_wiped({name_of("PAD_UnpadHex, bad padding,", of),
                          [=](bool refuse) {
                              return PAD_UnpadHex(refuse ? nullptr : text->data(), 2 * full, hexBadPad.c_str(),
                                                  blockLength, 0);
                          },
                          TQV_E_BAD_PADDING});
        }
}

} // namespace
} // namespace tqvtest
