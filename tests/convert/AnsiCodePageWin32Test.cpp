// The system's ANSI code page on Windows: the code page follows the system
// (under Wine, the locale it is started in; ctest runs this file under more
// than one), best-fit look-alikes are refused, and a text that one code page
// holds and another does not goes through the real library's hex round trip.

#include "AnsiCodePage.h"
#include "LinkedTqVelmora.h"
#include "HexWrappers.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kestrune {

// The code page that ctest started this run under (--expected-acp=N).
UINT expectedCodePage = 0;

namespace {

UINT ExpectedCodePage() { return expectedCodePage; }

struct Row {
    Text text;
    std::string bytes; // its single-byte form
};

std::vector<Row> RowsFor(UINT codePage) {
    switch (codePage) {
    case 1252:
        return {{u"Hello world!", "Hello world!"},
                {u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
                {u"\u0416", "?"},        // CYRILLIC CAPITAL ZHE: not in 1252
                {u"\u0100\u2212", "??"}, // A WITH MACRON, MINUS SIGN: no best-fit 'A' or '-'
                {u"\u00C6", "\xC6"}};
    case 1251:
        return {{u"Hello world!", "Hello world!"},
                {u"\u041F\u0440\u0438\u0432\u0435\u0442 \u20AC", "\xCF\xF0\xE8\xE2\xE5\xF2 \x88"},
                {u"caf\u00E9", "caf?"}, // E WITH ACUTE: not in 1251, no best-fit 'e'
                {u"\u0100\u2212", "??"},
                {u"\u0416", "\xC6"}};
    default: return {};
    }
}

TEST(SystemAnsiCodePage, IsTheSystems) {
    ASSERT_NE(0u, ExpectedCodePage()) << "no --expected-acp=N";
    EXPECT_EQ(ExpectedCodePage(), GetACP());
}

TEST(SystemAnsiCodePage, TextToBytesAndBack) {
    const std::vector<Row> rows = RowsFor(GetACP());
    ASSERT_FALSE(rows.empty()) << "no table for code page " << GetACP();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(row.bytes, SingleByteFromText(row.text));
        // Every byte of the table is a character of the code page.
        if (row.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(row.text, TextFromSingleByte(row.bytes));
        }
    }
}

TEST(SystemAnsiCodePage, EveryByteIsOneCharacter) {
    for (unsigned value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        const std::string byte(1, static_cast<char>(value));
        const Text text = TextFromSingleByte(byte);
        ASSERT_EQ(1u, text.size());
        // A byte that the code page defines comes back as itself.
        if (text[0] != u'?' || value == '?') {
            EXPECT_EQ(byte, SingleByteFromText(text));
        }
    }
    EXPECT_EQ(Text(u"a\0b", 3), TextFromSingleByte(std::string("a\0b", 3)));
}

// "Привет, café": 1251 holds the Cyrillic and not the é, 1252 the reverse.
TEST(SystemAnsiCodePage, HexRoundTripThroughTheLibrary) {
    testing::LinkedTqVelmora library;
    const Text text = u"\u041F\u0440\u0438\u0432\u0435\u0442, caf\u00E9";
    const Text expected =
        GetACP() == 1251 ? Text(u"\u041F\u0440\u0438\u0432\u0435\u0442, caf?") : Text(u"??????, caf\u00E9");
    const Text hex = HexFromText(library, text);
    EXPECT_EQ(2 * text.size(), hex.size());
    EXPECT_EQ(expected, TextFromHex(library, hex));
}

} // namespace
} // namespace kestrune

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        constexpr const char kOption[] = "--expected-acp=";
        if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0)
            kestrune::expectedCodePage = static_cast<UINT>(std::strtoul(argv[i] + sizeof kOption - 1, nullptr, 10));
    }
    return RUN_ALL_TESTS();
}
