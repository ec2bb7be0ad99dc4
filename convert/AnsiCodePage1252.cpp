#include "AnsiCodePage.h"

#include <array>
#include <cstdint>

namespace kestrune {

namespace {

// Bytes 0x80-0x9F of Windows-1252. The undefined five map to themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021', // 80-87
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F', // 88-8F
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', // 90-97
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178', // 98-9F
};

constexpr char16_t CharacterOf(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0x9F) ? kHighControls[byte - 0x80] : char16_t{byte};
}

// The byte of one UTF-16 unit that is not a surrogate, or '?' if none.
constexpr char ByteOf(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    return kUnmappableByte;
}

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string SingleByteFromText(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i; // the pair is one character outside the code page
            bytes.push_back(kUnmappableByte);
        } else {
            // ByteOf gives '?' for a lone surrogate too.
            bytes.push_back(ByteOf(unit));
        }
    }
    return bytes;
}

Text TextFromSingleByte(const unsigned char* bytes, std::size_t length) {
    Text text(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = CharacterOf(bytes[i]);
    }
    return text;
}

Text TextFromSingleByte(std::string_view bytes) {
    return TextFromSingleByte(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Text TextFromSingleByte(const Bytes& bytes) { return TextFromSingleByte(bytes.data(), bytes.size()); }

} // namespace kestrune
