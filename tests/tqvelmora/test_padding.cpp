// PKCS #7 padding and unpadding, bytes and hex, from the table in
// tests/data/pkcs7/pad.vec, plus every single wrong pad byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib_calls.h"

namespace tqvtest {
namespace {

using PadCase = kestrune::vectors::PadCase;

const std::vector<PadCase>& pad_cases() {
    static const std::vector<PadCase> cases = kestrune::vectors::ReadPadVec(data_dir() / "pkcs7" / "pad.vec");
    return cases;
}

int32_t len(const Bytes& b) { return static_cast<int32_t>(b.size()); }

// Unpads bytes into a separate guarded buffer of the given capacity.
int32_t unpad_bytes(const Bytes& padded, int32_t blockLength, Guarded& out, int32_t capacity) {
    return PAD_UnpadBytes(out.bytes(), capacity, at(padded), len(padded), blockLength, 0);
}

TEST(Padding, ValidCasesPadAndUnpadBytes) {
    // Guards against a reader that silently finds nothing.
    ASSERT_TRUE(std::any_of(pad_cases().begin(), pad_cases().end(), [](auto& c) { return c.valid; }));
    ASSERT_TRUE(std::any_of(pad_cases().begin(), pad_cases().end(), [](auto& c) { return !c.valid; }));
    for (const auto& c : pad_cases()) {
        if (!c.valid) continue;
        SCOPED_TRACE(c.where);
        std::uint8_t scratch = 0;
        EXPECT_EQ(len(c.out), PAD_BytesBlock(&scratch, 0, at(c.in), len(c.in), c.blockLength, 0));
        EXPECT_EQ(0, scratch);

        Guarded padded(c.out.size(), '\0');
        EXPECT_EQ(len(c.out), PAD_BytesBlock(padded.bytes(), len(c.out), at(c.in), len(c.in), c.blockLength, 0));
        EXPECT_EQ(std::string(c.out.begin(), c.out.end()), padded.contents());
        EXPECT_TRUE(padded.guard_intact());

        Bytes inPlace = c.in;
        inPlace.resize(c.out.size());
        EXPECT_EQ(len(c.out), PAD_BytesBlock(inPlace.data(), len(c.out), inPlace.data(), len(c.in), c.blockLength, 0));
        EXPECT_EQ(c.out, inPlace);

        Guarded unpadded(c.in.size(), '\0');
        EXPECT_EQ(len(c.in), unpad_bytes(c.out, c.blockLength, unpadded, len(c.in)));
        EXPECT_EQ(std::string(c.in.begin(), c.in.end()), unpadded.contents());
        EXPECT_TRUE(unpadded.guard_intact());

        Bytes buf = c.out;
        EXPECT_EQ(len(c.in), PAD_UnpadBytes(buf.data(), len(buf), buf.data(), len(buf), c.blockLength, 0));
        EXPECT_TRUE(std::equal(c.in.begin(), c.in.end(), buf.begin()));
    }
}

TEST(Padding, ValidCasesPadAndUnpadHex) {
    for (const auto& c : pad_cases()) {
        if (!c.valid) continue;
        SCOPED_TRACE(c.where);
        const std::string inHex = to_hex(c.in), outHex = to_hex(c.out);
        for (const std::string& given : {inHex, to_lower(inHex)}) {
            char empty[1] = "";
            EXPECT_EQ(static_cast<int32_t>(outHex.size()), PAD_HexBlock(empty, 0, given.c_str(), c.blockLength, 0));
            Guarded out = blank_text(outHex.size());
            EXPECT_EQ(static_cast<int32_t>(outHex.size()),
                      PAD_HexBlock(out.text(), static_cast<int32_t>(outHex.size()), given.c_str(), c.blockLength, 0));
            EXPECT_EQ(outHex, out.contents());
            EXPECT_TRUE(out.guard_intact());
        }
        for (const std::string& given : {outHex, to_lower(outHex)}) {
            // As the callers do it: blanks as long as the input.
            Guarded out = blank_text(given.size());
            EXPECT_EQ(static_cast<int32_t>(inHex.size()),
                      PAD_UnpadHex(out.text(), static_cast<int32_t>(given.size()), given.c_str(), c.blockLength, 0));
            EXPECT_EQ(inHex, out.contents().substr(0, inHex.size()));
            EXPECT_EQ(std::string(given.size() - inHex.size(), ' '), out.contents().substr(inHex.size()));
            EXPECT_TRUE(out.guard_intact());

            std::string inPlace = given;
            EXPECT_EQ(
                static_cast<int32_t>(inHex.size()),
                PAD_UnpadHex(inPlace.data(), static_cast<int32_t>(inPlace.size()), inPlace.c_str(), c.blockLength, 0));
            EXPECT_EQ(inHex, inPlace.substr(0, inHex.size()));
        }
    }
}

TEST(Padding, InvalidCasesAreRefusedWithoutOutput) {
    for (const auto& c : pad_cases()) {
        if (c.valid) continue;
        SCOPED_TRACE(c.where);
        Guarded out(c.in.size(), '\0');
        EXPECT_EQ(c.error, unpad_bytes(c.in, c.blockLength, out, len(c.in)));
        EXPECT_TRUE(out.untouched());

        const std::string hex = to_hex(c.in);
        Guarded text = blank_text(hex.size());
        EXPECT_EQ(c.error, PAD_UnpadHex(text.text(), static_cast<int32_t>(hex.size()), hex.c_str(), c.blockLength, 0));
        EXPECT_TRUE(text.untouched());
    }
}

// Every pad length of a block, and for each one every single pad byte
// (other than the last, which sets the length) wrong in two ways.
TEST(Padding, EachWrongPadBytePositionIsRefused) {
    for (int32_t block : {8, 16, 255}) {
        for (int32_t p = 2; p <= block; ++p) {
            Bytes good(static_cast<std::size_t>(2 * block), 0x5c);
            std::fill(good.end() - p, good.end(), static_cast<std::uint8_t>(p));
            Bytes out(good.size());
            ASSERT_EQ(len(good) - p, PAD_UnpadBytes(out.data(), len(out), good.data(), len(good), block, 0));
            for (int32_t pos = len(good) - p; pos < len(good) - 1; ++pos) {
                for (std::uint8_t wrong : {static_cast<std::uint8_t>(p - 1), static_cast<std::uint8_t>(p ^ 0x80)}) {
                    SCOPED_TRACE(::testing::Message() << "block " << block << ", pad " << p << ", position " << pos);
                    Bytes bad = good;
                    bad[static_cast<std::size_t>(pos)] = wrong;
                    EXPECT_EQ(TQV_E_BAD_PADDING, PAD_UnpadBytes(out.data(), len(out), bad.data(), len(bad), block, 0));
                    if (block == 8) {
                        const std::string hex = to_hex(bad);
                        std::string text(hex.size(), ' ');
                        EXPECT_EQ(TQV_E_BAD_PADDING,
                                  PAD_UnpadHex(text.data(), static_cast<int32_t>(text.size()), hex.c_str(), block, 0));
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace tqvtest
