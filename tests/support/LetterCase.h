#pragma once
// Texts in the other letter case, for tests that give the library hex in
// lower case or compare a result without regard to case.

#include <string>

namespace kestrune::testing {

// `text` with the ASCII capitals A-Z as small letters; every other byte kept.
inline std::string LowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace kestrune::testing
