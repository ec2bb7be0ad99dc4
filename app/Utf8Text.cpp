#include "Utf8Text.h"

#include <cstdint>

namespace kestrune {

namespace {
constexpr char16_t kReplacement = u'\uFFFD';

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
} // namespace

Text TextFromUtf8(std::string_view bytes) {
    Text text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Sequence length and the smallest code point it may hold (no
        // overlong forms).
        std::size_t length = 1;
        char32_t point = lead, minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, point = lead & 0x1F, minimum = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, point = lead & 0x0F, minimum = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, point = lead & 0x07, minimum = 0x10000;
        else if (lead >= 0x80)
            length = 0;

        bool wellFormed = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            wellFormed = IsContinuation(next);
            point = (point << 6) | (next & 0x3F);
        }
        wellFormed = wellFormed && point >= minimum && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        if (!wellFormed) {
            text.push_back(kReplacement);
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return text;
}

} // namespace kestrune
