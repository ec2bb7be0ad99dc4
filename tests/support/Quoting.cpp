#include "Quoting.h"

#include <cstdio>

namespace kestrune::testing {

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            quoted += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

std::string Quote(const char* text) { return text ? Quote(std::string(text)) : "null"; }

} // namespace kestrune::testing
