// The Windows-1252 codec: every byte both ways, and what becomes '?'.

#include "AnsiCodePage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrune {
namespace {

std::string OneByte(unsigned value) { return std::string(1, static_cast<char>(value)); }

struct KnownMapping {
    unsigned byte;
    char16_t character;
};

// Windows-1252 as published by the Unicode Consortium (bestfit1252 / cp1252),
// with the five undefined bytes mapped to the C1 controls, as Windows does.
constexpr KnownMapping kKnown[] = {
    {0x00, u'\u0000'}, {0x41, u'A'},      {0x7F, u'\u007F'}, {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x82, u'\u201A'},
    {0x83, u'\u0192'}, {0x84, u'\u201E'}, {0x85, u'\u2026'}, {0x86, u'\u2020'}, {0x87, u'\u2021'}, {0x88, u'\u02C6'},
    {0x89, u'\u2030'}, {0x8A, u'\u0160'}, {0x8B, u'\u2039'}, {0x8C, u'\u0152'}, {0x8D, u'\u008D'}, {0x8E, u'\u017D'},
    {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x91, u'\u2018'}, {0x92, u'\u2019'}, {0x93, u'\u201C'}, {0x94, u'\u201D'},
    {0x95, u'\u2022'}, {0x96, u'\u2013'}, {0x97, u'\u2014'}, {0x98, u'\u02DC'}, {0x99, u'\u2122'}, {0x9A, u'\u0161'},
    {0x9B, u'\u203A'}, {0x9C, u'\u0153'}, {0x9D, u'\u009D'}, {0x9E, u'\u017E'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'},
    {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
};

TEST(AnsiCodePage, KnownMappingsHoldBothWays) {
    for (const KnownMapping& m : kKnown) {
        SCOPED_TRACE(m.byte);
        EXPECT_EQ(TextFromSingleByte(OneByte(m.byte)), Text(1, m.character));
        EXPECT_EQ(SingleByteFromText(Text(1, m.character)), OneByte(m.byte));
    }
}

TEST(AnsiCodePage, AsciiAndLatin1AreIdentity) {
    for (unsigned b = 0; b < 0x100; ++b) {
        if (b >= 0x80 && b <= 0x9F) {
            continue;
        }
        EXPECT_EQ(TextFromSingleByte(OneByte(b)), Text(1, static_cast<char16_t>(b))) << b;
    }
}

TEST(AnsiCodePage, EveryByteRoundTripsToADistinctCharacter) {
    std::set<char16_t> characters;
    for (unsigned b = 0; b < 0x100; ++b) {
        const Text text = TextFromSingleByte(OneByte(b));
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(SingleByteFromText(text), OneByte(b)) << b;
        characters.insert(text[0]);
    }
    EXPECT_EQ(characters.size(), 256u);
}

TEST(AnsiCodePage, EveryOtherCharacterBecomesAQuestionMark) {
    // Of all 65536 UTF-16 units, exactly the 256 characters of the code page
    // have a byte; each other one, lone surrogates included, gives '?'.
    int mapped = 0;
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const char16_t c = static_cast<char16_t>(unit);
        const std::string form = SingleByteFromText(std::u16string_view(&c, 1));
        ASSERT_EQ(form.size(), 1u);
        if (TextFromSingleByte(form) == Text(1, c)) {
            ++mapped;
        } else {
            EXPECT_EQ(form, "?") << unit;
        }
    }
    EXPECT_EQ(mapped, 256);
}

TEST(AnsiCodePage, ASurrogatePairIsOneCharacter) {
    struct Case {
        Text text;
        std::string form;
    };
    const Case cases[] = {
        {u"\U0001F600", "?"}, // emoji: one pair, one '?'
        {u"A\U0001F600B", "A?B"},
        {u"\U0001F600\U0001F600", "??"},
        {u"\u00E9\u20AC\u0416", "\xE9\x80?"}, // é € Ж
        {Text{u'\xD83D'}, "?"},               // lone high surrogate
        {Text{u'\xDE00', u'A'}, "?A"},        // lone low surrogate
        {Text{u'\xD83D', u'A'}, "?A"},        // high surrogate without its pair
        {Text{u'\xDE00', u'\xD83D'}, "??"},   // pair in the wrong order
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleByteFromText(c.text), c.form);
    }
}

TEST(AnsiCodePage, ZeroBytesAreCharactersLikeAnyOther) {
    const std::string bytes("A\0B", 3);
    EXPECT_EQ(TextFromSingleByte(bytes), Text(u"A\0B", 3));
    EXPECT_EQ(SingleByteFromText(Text(u"A\0B", 3)), bytes);
    EXPECT_EQ(TextFromSingleByte(Bytes{0x48, 0x80}), u"H\u20AC");
}

} // namespace
} // namespace kestrune
