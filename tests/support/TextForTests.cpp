#include "TextForTests.h"

#include <cstdio>

namespace kestrune::testing {

Text Ascii(std::string_view ascii) {
    Text text;
    for (const char c : ascii) {
        text += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return text;
}

std::string Printable(const Text& text) {
    std::string shown;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            shown += escape;
        }
    }
    return shown;
}

} // namespace kestrune::testing
