// Hex conversion: sizing and filling calls, every byte value, every length
// across the word-at-a-time edges, both letter cases in, upper case out, and
// every non-hex character at every position refused.
#include <gtest/gtest.h>

#include "lib_calls.h"

namespace tqvtest {
namespace {

Bytes counting_bytes(std::size_t n, unsigned start) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(start + 37 * i);
    return b;
}

TEST(HexConversion, SizingThenFillingForEveryLength) {
    for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(::testing::Message() << n << " bytes");
        const Bytes data = counting_bytes(n, static_cast<unsigned>(n));
        const int32_t digits = static_cast<int32_t>(2 * n);
        ASSERT_EQ(digits, CNV_HexStrFromBytes(nullptr, 0, at(data), static_cast<int32_t>(n)));
        Guarded text = blank_text(2 * n);
        ASSERT_EQ(digits, CNV_HexStrFromBytes(text.text(), digits, at(data), static_cast<int32_t>(n)));
        EXPECT_EQ(to_hex(data), text.contents());
        EXPECT_TRUE(text.guard_intact());

        for (const std::string& hex : {to_hex(data), to_lower(to_hex(data))}) {
            std::uint8_t scratch = 0;
            ASSERT_EQ(static_cast<int32_t>(n), CNV_BytesFromHexStr(&scratch, 0, hex.c_str()));
            Guarded bytes(n, '\0');
            ASSERT_EQ(static_cast<int32_t>(n),
                      CNV_BytesFromHexStr(bytes.bytes(), static_cast<int32_t>(n), hex.c_str()));
            EXPECT_EQ(std::string(data.begin(), data.end()), bytes.contents());
            EXPECT_TRUE(bytes.guard_intact());
        }
    }
}

TEST(HexConversion, EveryByteValueBothWays) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::string text(512, ' ');
    ASSERT_EQ(512, CNV_HexStrFromBytes(text.data(), 512, all.data(), 256));
    EXPECT_EQ(to_hex(all), text);
    Bytes back(256);
    ASSERT_EQ(256, CNV_BytesFromHexStr(back.data(), 256, to_lower(text).c_str()));
    EXPECT_EQ(all, back);
    // Mixed case within one text.
    ASSERT_EQ(3, CNV_BytesFromHexStr(back.data(), 3, "aBcDeF"));
    EXPECT_EQ(0xAB, back[0]);
    EXPECT_EQ(0xCD, back[1]);
    EXPECT_EQ(0xEF, back[2]);
}

bool is_hex_digit(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The decoder works on eight characters at a time: a bad character must be
// caught in every lane of a word and in the tail, by every operation that
// decodes hex.
TEST(HexConversion, EveryNonHexCharacterAtEveryPosition) {
    const std::string good = "0123456789abcdefABCDEF0123456789ABCDEF0123456789"; // 48 digits
    for (int c = 1; c < 256; ++c) {
        if (is_hex_digit(c)) continue;
        for (std::size_t pos = 0; pos < good.size(); ++pos) {
            SCOPED_TRACE(::testing::Message() << "character " << c << " at " << pos);
            std::string bad = good;
            bad[pos] = static_cast<char>(c);
            Guarded out(24, '\0');
            EXPECT_EQ(TQV_E_BAD_HEX, CNV_BytesFromHexStr(out.bytes(), 24, bad.c_str()));
            EXPECT_EQ(TQV_E_BAD_HEX, CNV_BytesFromHexStr(out.bytes(), 0, bad.c_str()));
            EXPECT_TRUE(out.untouched());
            if (pos % 7 == static_cast<std::size_t>(c) % 7) { // a sample suffices for the other operations
                Guarded text = blank_text(64);
                EXPECT_EQ(TQV_E_BAD_HEX, PAD_HexBlock(text.text(), 64, bad.c_str(), 8, 0));
                EXPECT_EQ(TQV_E_BAD_HEX, PAD_UnpadHex(text.text(), 64, bad.c_str(), 8, 0));
                EXPECT_EQ(TQV_E_BAD_HEX,
                          TDEA_HexMode(text.text(), bad.c_str(), good.c_str(), TQV_ENCRYPT, "ECB", nullptr));
                EXPECT_EQ(TQV_E_BAD_KEY,
                          TDEA_HexMode(text.text(), "0011223344556677", bad.c_str(), TQV_ENCRYPT, "ECB", nullptr));
                EXPECT_TRUE(text.untouched());
            }
        }
    }
}

} // namespace
} // namespace tqvtest
