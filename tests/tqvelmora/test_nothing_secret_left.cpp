// Nothing secret stays behind: each operation runs on a thread whose stack
// this test provides, filled with a known pattern, and afterwards the whole
// stack is searched for the secrets of the call (key, IV, plaintext, the key
// schedule and the blocks between the modes and the cipher, in the byte
// orders that the library's 32-bit words would leave). A control that
// leaves a copy of the key on its stack shows that the search finds one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <pthread.h>
#  include <sys/mman.h>
#endif

#include "des_key_schedule.h"
#include "des_permutations.h"
#include "kernel_table.h"
#include "test_support.h"
#include "tqVelmora.h"

#if defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define TQV_TEST_HAS_ASAN 1
#  endif
#endif
#if !defined(TQV_TEST_HAS_ASAN)
#  define TQV_TEST_HAS_ASAN 0
#endif

namespace tqvtest {
namespace {

constexpr std::uint8_t kPattern = 0xa5;
constexpr std::size_t kStackBytes = 256 * 1024;

#if !defined(_WIN32)

// Runs `call` on a new thread whose stack is a fresh mapping filled with
// kPattern, and returns that stack's bytes once the thread has ended.
Bytes stack_after(const std::function<void()>& call) {
    void* stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED) {
        ADD_FAILURE() << "no memory for the thread's stack";
        return {};
    }
    std::memset(stack, kPattern, kStackBytes);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, kStackBytes);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&call)) == 0;
    pthread_attr_destroy(&attr);
    if (started) pthread_join(thread, nullptr);
    EXPECT_TRUE(started) << "thread not started";
    const auto* bytes = static_cast<const std::uint8_t*>(stack);
    Bytes copy(bytes, bytes + kStackBytes);
    munmap(stack, kStackBytes);
    return copy;
}

#endif

// What must not be found: byte strings of 4 (binary) or 8 (text) bytes.
class Secrets {
public:
    void bytes(const std::uint8_t* p, std::size_t n, const std::string& what) {
        for (std::size_t i = 0; i + 4 <= n; ++i) add(Bytes(p + i, p + i + 4), what + " at " + std::to_string(i));
    }
    void bytes(const Bytes& b, const std::string& what) { bytes(b.data(), b.size(), what); }
    void text(const std::string& s, const std::string& what) {
        for (std::size_t i = 0; i + 8 <= s.size(); i += 2)
            add(Bytes(s.begin() + i, s.begin() + i + 8), what + " at " + std::to_string(i));
    }
    // A 32-bit word as the CPU stores it.
    void word(std::uint32_t w, const std::string& what) {
        std::uint8_t b[4];
        std::memcpy(b, &w, 4);
        add(Bytes(b, b + 4), what);
    }
    // An 8-byte block, as bytes, as the two big-endian halves that the
    // cipher loads, and as those halves after the initial permutation.
    void block(const std::uint8_t* p, const std::string& what) {
        bytes(p, 8, what);
        std::uint32_t hi =
            (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        std::uint32_t lo =
            (std::uint32_t{p[4]} << 24) | (std::uint32_t{p[5]} << 16) | (std::uint32_t{p[6]} << 8) | p[7];
        word(hi, what + " (high half)");
        word(lo, what + " (low half)");
        tqv::des::initial_permutation(hi, lo);
        word(hi, what + " (after IP, left)");
        word(lo, what + " (after IP, right)");
    }

    // Every secret found in `stack`, with its offset.
    std::vector<std::string> found_in(const Bytes& stack) const {
        // Below the deepest byte that changed, the stack was never used.
        const auto used = std::find_if(stack.begin(), stack.end(), [](std::uint8_t b) { return b != kPattern; });
        std::vector<std::string> found;
        for (const auto& [needle, what] : needles_) {
            const auto at = std::search(used, stack.end(), needle.begin(), needle.end());
            if (at != stack.end()) found.push_back(what + " at stack offset " + std::to_string(at - stack.begin()));
        }
        return found;
    }

private:
    void add(Bytes needle, const std::string& what) {
        // Blocks of one repeated byte say nothing (and would match the fill).
        if (std::all_of(needle.begin(), needle.end(), [&](std::uint8_t b) { return b == needle[0]; })) return;
        needles_.emplace_back(std::move(needle), what);
    }
    std::vector<std::pair<Bytes, std::string>> needles_;
};

Bytes xor_blocks(const std::uint8_t* a, const std::uint8_t* b) {
    Bytes x(8);
    for (int i = 0; i < 8; ++i) x[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
    return x;
}

// The secrets of one Triple-DES call: its key, IV and plaintext, its key
// schedule, and the blocks that go into the cipher in CBC encryption and
// come out of it in CBC decryption (plaintext XOR the chaining value).
Secrets tdea_secrets(const Bytes& key, const Bytes& iv, const Bytes& plain, const Bytes& cipher, bool cbc,
                     bool encrypt) {
    Secrets s;
    s.bytes(key, "key");
    if (cbc) s.bytes(iv, "IV");
    s.bytes(plain, "plaintext");
    for (std::size_t at = 0; at < plain.size(); at += 8) s.block(plain.data() + at, "plaintext block");
    if (cbc)
        for (std::size_t at = 0; at < plain.size(); at += 8) {
            const std::uint8_t* chain = at == 0 ? iv.data() : cipher.data() + at - 8;
            const Bytes inner = xor_blocks(plain.data() + at, chain);
            s.block(inner.data(), "block inside the cipher");
        }
    tqv::des::TdeaSchedule schedule{};
    tqv::cpu::kernels().key_schedule(schedule, key.data(), encrypt);
    for (int i = 0; i < 96; ++i) s.word(schedule.k[i], "key schedule word " + std::to_string(i));
    return s;
}

class NothingSecretLeft : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "needs a thread on a stack of the test's own (POSIX threads)";
#endif
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__) || TQV_TEST_HAS_ASAN
        // The promise is the optimised library's: unoptimised and
        // instrumented code keeps copies in frames of another shape.
        GTEST_SKIP() << "checks the optimised library only";
#endif
    }

    // Runs `call` on a patterned stack and expects none of `secrets` in it.
    void expect_clean(const std::function<void()>& call, const Secrets& secrets, const std::string& what) {
#if !defined(_WIN32)
        const Bytes stack = stack_after(call);
        // The search sees the frames of the call: the pattern is gone where they were.
        ASSERT_NE(std::count(stack.begin(), stack.end(), kPattern), static_cast<std::ptrdiff_t>(stack.size()));
        for (const std::string& found : secrets.found_in(stack)) ADD_FAILURE() << what << ": " << found;
#else
        (void)call, (void)secrets, (void)what;
#endif
    }

    std::mt19937 rng_{0x3a7c19e0u};
};

#if !defined(_WIN32) && defined(__OPTIMIZE__)
// The search finds what a careless function leaves behind: a copy of the
// key deep in its frame, as a cipher's working state would lie (the area
// right below the thread's entry is reused when the thread ends).
__attribute__((noinline)) void leave_a_copy(const std::uint8_t* key) {
    std::uint8_t copy[2048];
    std::memcpy(copy, key, 24);
    // The asm may read the copy, so the compiler must write it.
    __asm__ __volatile__("" : : "r"(copy) : "memory");
}
#endif

TEST_F(NothingSecretLeft, ControlAnUnwipedCopyIsFound) {
#if !defined(_WIN32) && defined(__OPTIMIZE__)
    const Bytes key = random_bytes(rng_, 24);
    Secrets secrets;
    secrets.bytes(key, "key");
    const Bytes stack = stack_after([&] { leave_a_copy(key.data()); });
    EXPECT_FALSE(secrets.found_in(stack).empty());
#endif
}

TEST_F(NothingSecretLeft, TdeaBytesModeEveryModeDirectionAndLength) {
    for (const bool cbc : {true, false})
        for (const bool encrypt : {true, false})
            for (const std::size_t blocks : {1, 2, 3, 8, 12, 20, 65}) {
                const char* mode = cbc ? "CBC" : "ECB";
                const std::string what =
                    std::string(mode) + (encrypt ? " encrypt " : " decrypt ") + std::to_string(blocks) + " blocks";
                const Bytes key = random_bytes(rng_, 24), iv = random_bytes(rng_, 8);
                const Bytes plain = random_bytes(rng_, 8 * blocks);
                Bytes cipher(plain.size());
                ASSERT_EQ(TQV_OK, TDEA_BytesMode(cipher.data(), plain.data(), static_cast<int32_t>(plain.size()),
                                                 key.data(), TQV_ENCRYPT, mode, iv.data()));
                const Secrets secrets = tdea_secrets(key, iv, plain, cipher, cbc, encrypt);
                const Bytes& in = encrypt ? plain : cipher;
                Bytes out(in.size());
                int32_t result = 1;
                expect_clean(
                    [&] {
                        result = TDEA_BytesMode(out.data(), in.data(), static_cast<int32_t>(in.size()), key.data(),
                                                encrypt ? TQV_ENCRYPT : TQV_DECRYPT, mode, iv.data());
                    },
                    secrets, what);
                EXPECT_EQ(TQV_OK, result) << what;
                EXPECT_EQ(encrypt ? cipher : plain, out) << what;
            }
}

TEST_F(NothingSecretLeft, TdeaHexModeAcrossPieces) {
    for (const bool cbc : {true, false})
        for (const bool encrypt : {true, false})
            for (const std::size_t blocks : {1, 2, 65}) {
                const char* mode = cbc ? "CBC" : "ECB";
                const std::string what = std::string("hex ") + mode + (encrypt ? " encrypt " : " decrypt ") +
                                         std::to_string(blocks) + " blocks";
                const Bytes key = random_bytes(rng_, 24), iv = random_bytes(rng_, 8);
                const Bytes plain = random_bytes(rng_, 8 * blocks);
                Bytes cipher(plain.size());
                ASSERT_EQ(TQV_OK, TDEA_BytesMode(cipher.data(), plain.data(), static_cast<int32_t>(plain.size()),
                                                 key.data(), TQV_ENCRYPT, mode, iv.data()));
                Secrets secrets = tdea_secrets(key, iv, plain, cipher, cbc, encrypt);
                const std::string keyHex = to_hex(key), ivHex = to_lower(to_hex(iv)), plainHex = to_hex(plain);
                secrets.text(keyHex, "key hex");
                if (cbc) secrets.text(ivHex, "IV hex");
                secrets.text(plainHex, "plaintext hex");
                const std::string in = encrypt ? plainHex : to_hex(cipher);
                std::string out(in.size(), ' ');
                int32_t result = 1;
                expect_clean(
                    [&] {
                        result = TDEA_HexMode(out.data(), in.c_str(), keyHex.c_str(),
                                              encrypt ? TQV_ENCRYPT : TQV_DECRYPT, mode, ivHex.c_str());
                    },
                    secrets, what);
                EXPECT_EQ(TQV_OK, result) << what;
                EXPECT_EQ(encrypt ? to_hex(cipher) : plainHex, out) << what;
            }
}

// The padding and conversion operations handle plaintext too.
TEST_F(NothingSecretLeft, PaddingAndConversions) {
    const Bytes plain = random_bytes(rng_, 45);
    const std::string plainHex = to_hex(plain);
    Secrets secrets;
    secrets.bytes(plain, "plaintext");
    secrets.text(plainHex, "plaintext hex");
    secrets.text(to_lower(plainHex), "plaintext hex");

    Bytes padded(48);
    std::string paddedHex(96, ' '), hex(plainHex.size(), ' '), unpaddedHex(96, ' ');
    Bytes decoded(plain.size()), unpadded(48);
    int32_t results[6] = {};
    expect_clean(
        [&] {
            results[0] = PAD_BytesBlock(padded.data(), 48, plain.data(), 45, 8, 0);
            results[1] = PAD_UnpadBytes(unpadded.data(), 48, padded.data(), 48, 8, 0);
            results[2] = PAD_HexBlock(paddedHex.data(), 96, plainHex.c_str(), 8, 0);
            results[3] = PAD_UnpadHex(unpaddedHex.data(), 96, paddedHex.c_str(), 8, 0);
            results[4] = CNV_HexStrFromBytes(hex.data(), static_cast<int32_t>(hex.size()), plain.data(), 45);
            results[5] = CNV_BytesFromHexStr(decoded.data(), 45, plainHex.c_str());
        },
        secrets, "padding and conversions");
    EXPECT_EQ(48, results[0]);
    EXPECT_EQ(45, results[1]);
    EXPECT_EQ(96, results[2]);
    EXPECT_EQ(90, results[3]);
    EXPECT_EQ(90, results[4]);
    EXPECT_EQ(45, results[5]);
    EXPECT_EQ(plainHex, hex);
    EXPECT_EQ(plain, decoded);
}

} // namespace
} // namespace tqvtest
