// What the window and the boxes hand to Win32: the UTF-16 units of their
// texts, for texts made from UTF-8 (the program's name, system messages) as
// Windows' own conversion makes them, outside ASCII too.

#include "Utf8Text.h"
#include "WideText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using kestrune::TextFromUtf8;
using kestrune::win32::WideText;

// Windows' UTF-8 conversion, the reference.
std::wstring SystemWideText(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    EXPECT_GT(size, 0) << "MultiByteToWideChar refused the text";
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size);
    return wide;
}

TEST(WideText, GivesWin32TheTextsUtf16Units) {
    const char* const texts[] = {
        "",
        "Kestrune",
        "Do `Bytes' Test",
        "Gr\xc3\xbc\xc3\x9f!",                      // two-byte sequences: U+00FC, U+00DF
        "\xd0\x9a\xd0\xb5\xd1\x81\xd1\x82\xd1\x80", // Cyrillic
        "12 \xe2\x82\xac",                          // a three-byte sequence: U+20AC
        "\xf0\x9d\x84\x9e clef",                    // U+1D11E: a surrogate pair
    };
    for (const char* text : texts) EXPECT_EQ(WideText(TextFromUtf8(text)), SystemWideText(text)) << text;
}

TEST(WideText, KeepsEveryUnitOfAText) {
    EXPECT_EQ(WideText(u"Gr\u00fc\u00dfe \u20ac \U0001D11E"), L"Gr\u00fc\u00dfe \u20ac \U0001D11E");
    EXPECT_EQ(WideText(u"\U0001D11E").size(), 2u);
}

} // namespace
