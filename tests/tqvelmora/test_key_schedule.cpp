// The Triple-DES key schedule against a textbook one written here from
// FIPS 46-3 (PC1, the left rotations, PC2, bit by bit): every subkey of
// every NIST TDES key, in encryption and decryption order, and the worked
// example whose subkeys textbooks print.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "des_key_schedule.h"
#include "des_tables.h"
#include "kernel_table.h"
#include "test_support.h"

namespace tqvtest {
namespace {

using Subkeys = std::array<std::uint64_t, 16>; // 48 bits each, bit 1 of the standard highest

// clang-format off
constexpr int kTextbookPc1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr int kTextbookPc2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr int kTextbookShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// clang-format on

Subkeys textbook_subkeys(const std::uint8_t* key) {
    auto key_bit = [&](int n) { return (key[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1; }; // n = 1..64
    std::array<int, 28> c{}, d{};
    for (int i = 0; i < 28; ++i) {
        c[i] = key_bit(kTextbookPc1[i]);
        d[i] = key_bit(kTextbookPc1[28 + i]);
    }
    Subkeys out{};
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kTextbookShifts[round]; ++s) {
            std::rotate(c.begin(), c.begin() + 1, c.end());
            std::rotate(d.begin(), d.begin() + 1, d.end());
        }
        for (int o = 0; o < 48; ++o) {
            const int n = kTextbookPc2[o]; // 1..56 of C||D
            out[round] = (out[round] << 1) | static_cast<std::uint64_t>(n <= 28 ? c[n - 1] : d[n - 29]);
        }
    }
    return out;
}

// Subkey bit o (0-based, standard order) sits in the round's u word for the
// even S-boxes and its t word for the odd ones, at its frame bit.
std::uint64_t subkey_of(const tqv::des::TdeaSchedule& schedule, int index) {
    std::uint64_t subkey = 0;
    for (int o = 0; o < 48; ++o) {
        const std::uint32_t word = schedule.k[2 * index + (o / 6) % 2];
        subkey = (subkey << 1) | ((word >> tqv::des::frame_bit(o)) & 1u);
    }
    return subkey;
}

// The schedule's 48 rounds in execution order must be E(K1), D(K2), E(K3)
// for encryption and D(K3), E(K2), D(K1) for decryption, where D runs the
// subkeys backwards.
void expect_schedule(const Bytes& key, bool encrypt) {
    tqv::des::TdeaSchedule schedule{};
    tqv::cpu::kernels().key_schedule(schedule, key.data(), encrypt);
    const int order[3] = {encrypt ? 0 : 2, 1, encrypt ? 2 : 0};
    for (int pass = 0; pass < 3; ++pass) {
        const Subkeys want = textbook_subkeys(key.data() + 8 * order[pass]);
        const bool backwards = (pass == 1) == encrypt;
        for (int round = 0; round < 16; ++round)
            ASSERT_EQ(want[backwards ? 15 - round : round], subkey_of(schedule, 16 * pass + round))
                << (encrypt ? "encryption" : "decryption") << " pass " << pass << " round " << round;
    }
}

TEST(KeySchedule, TextbookExampleSubkeys) {
    // FIPS 46-3's algorithm on the classic worked example key 133457799BBCDFF1.
    const Subkeys sub = textbook_subkeys(from_hex("133457799BBCDFF1").data());
    EXPECT_EQ(0x1B02EFFC7072u, sub[0]);
    EXPECT_EQ(0xCB3D8B0E17F5u, sub[15]);
    const Bytes key = from_hex("133457799BBCDFF1"
                               "0123456789ABCDEF"
                               "FEDCBA9876543210");
    expect_schedule(key, true);
    expect_schedule(key, false);
}

TEST(KeySchedule, EveryNistKeyBothDirections) {
    std::set<std::string> keys; // as hex: one check per distinct key
    for (const char* file : {"ECB/TECBvarkey.rsp", "ECB/TECBpermop.rsp", "ECB/TECBMMT2.rsp", "ECB/TECBMMT3.rsp",
                             "CBC/TCBCMMT2.rsp", "CBC/TCBCMMT3.rsp"})
        for (const auto& v : read_rsp(data_dir() / "tdes" / file)) keys.insert(to_hex(v.key));
    ASSERT_GT(keys.size(), 100u);
    for (const std::string& hex : keys) {
        SCOPED_TRACE(hex);
        const Bytes key = from_hex(hex);
        expect_schedule(key, true);
        expect_schedule(key, false);
    }
}

} // namespace
} // namespace tqvtest
