// The conversions and padding wrappers over the real tqVelmora.

#include "HexWrappers.h"

#include "AnsiCodePage.h"
#include "LinkedTqVelmora.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

// GoogleTest builds a new fixture object for each test, so every test below works with its own
// library object.
class RealConversions : public ::testing::Test {
protected:
    testing::LinkedTqVelmora lib;
};

// The bytes 00 and 0A keep their leading zeros, so the length is always twice the number of bytes.
TEST_F(RealConversions, HexOfBytesIsUpperCaseTwoDigitsPerByte) {
    EXPECT_EQ(HexFromBytes(lib, Bytes{0x00, 0x0A, 0xAB, 0xFF}), u"000AABFF");
    EXPECT_EQ(HexFromBytes(lib, Bytes{}), u"");
}

TEST_F(RealConversions, TextsInTheCodePageComeBackThroughHex) {
    Bytes everyByte; // every byte of the code page but 0
    for (unsigned b = 1; b < 0x100; ++b) {
        everyByte.push_back(static_cast<std::uint8_t>(b));
    }
    const Text allCharacters = TextFromSingleByte(everyByte);
    ASSERT_EQ(allCharacters.size(), 255u);
    // "?" is included because it is a character of its own as well as the substitute, and it must
    // come back unchanged.
    for (const Text& text : {Text(u"Hello world!"), Text(u"\u00E9\u20AC"), Text(u"?"), allCharacters}) {
        EXPECT_EQ(TextFromHex(lib, HexFromText(lib, text)), text);
    }
    // This pins the hex in between, which a round trip alone would not check. E9 and 80 are the
    // Windows-1252 bytes.
    EXPECT_EQ(HexFromText(lib, u"\u00E9\u20AC"), u"E980");
}

TEST_F(RealConversions, ACharacterOutsideTheCodePageBecomesAQuestionMark) {
    EXPECT_EQ(HexFromText(lib, u"\u0416"), u"3F");
    EXPECT_EQ(HexFromText(lib, u"A\U0001F600"), u"413F");
    // The hex in between is 3F203F. Only the space survives, as the original characters cannot be
    // recovered from '?'.
    EXPECT_EQ(TextFromHex(lib, HexFromText(lib, u"\u0416 \U0001F600")), u"? ?");
}

TEST_F(RealConversions, BytesFromHexDecodesEitherCaseAndRefusesBadHex) {
    Text hex = u"0aFf";
    EXPECT_EQ(BytesFromHex(lib, hex), (Bytes{0x0A, 0xFF}));
    EXPECT_EQ(hex, u"0aFf");
    // These are an odd number of digits, a letter that is no hex digit, a blank and the empty
    // text. The loop variable is a modifiable copy because BytesFromHex needs one.
    for (Text bad : {Text(u"ABC"), Text(u"0G"), Text(u"0 "), Text(u"")}) {
        EXPECT_TRUE(BytesFromHex(lib, bad).empty());
        EXPECT_EQ(TextFromHex(lib, bad), u"");
    }
}

TEST_F(RealConversions, PaddingGoesToTheNextWholeBlockAndUnpaddingUndoesIt) {
    Text hex;
    for (int length = 0; length <= 17; ++length) {
        SCOPED_TRACE(length);
        // Padding always adds at least one byte, so a full block gains another: lengths 0 and 7
        // give 16 digits, 8 gives 32 and 17 gives 48.
        const std::size_t paddedLength = 2 * 8 * (static_cast<std::size_t>(length) / 8 + 1);
        const Text padded = PadHexToBlocks(lib, hex, 8);
        ASSERT_EQ(padded.size(), paddedLength);
        EXPECT_EQ(padded.substr(0, hex.size()), hex);
        Text input = padded;
        EXPECT_EQ(UnpadHexBlocks(lib, input, 8), hex);
        EXPECT_EQ(input, padded);
        // Appending one byte after the checks keeps hex at exactly `length` bytes at the start of
        // each round.
        hex += (length % 2 == 0) ? u"A5" : u"0F";
    }
}

TEST_F(RealConversions, PaddingReadsEitherCaseAndWritesUpperCase) {
    EXPECT_EQ(PadHexToBlocks(lib, u"0a", 8), u"0A07070707070707");
    Text padded = u"0a07070707070707";
    EXPECT_EQ(UnpadHexBlocks(lib, padded, 8), u"0A");
}

TEST_F(RealConversions, FailedPaddingAndUnpaddingShowInTheResult) {
    EXPECT_EQ(PadHexToBlocks(lib, u"ABC", 8), u""); // odd number of digits
    EXPECT_EQ(PadHexToBlocks(lib, u"0A", 0), u"");  // block length outside 1..255
    // The last byte is 00 where 07 is needed, so unpadding fails and returns its input.
    Text badPadding = u"0A07070707070700";
    EXPECT_EQ(UnpadHexBlocks(lib, badPadding, 8), u"0A07070707070700");
    Text partialBlock = u"0A07";
    EXPECT_EQ(UnpadHexBlocks(lib, partialBlock, 8), u"0A07");
}

} // namespace
} // namespace kestrune
