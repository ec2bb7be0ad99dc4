#include "args.h"

#include <cstring>

namespace tqv::args {

Mode parse_mode(const char* mode) {
    char folded[3];
    for (int i = 0; i < 3; ++i) {
        const char c = mode[i];
        if (c == '\0') return Mode::unknown;
        folded[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (mode[3] != '\0') return Mode::unknown;
    if (folded[0] == 'C' && folded[1] == 'B' && folded[2] == 'C') return Mode::cbc;
    if (folded[0] == 'E' && folded[1] == 'C' && folded[2] == 'B') return Mode::ecb;
    return Mode::unknown;
}

std::size_t bounded_length(const char* s, std::size_t limit) {
    // TDEA_HexMode measures its whole output text this way: memchr, not a
    // loop a byte at a time, keeps that from costing more than the hex. The
    // text is the caller's, not secret: in place, where it is the secret
    // input, TDEA_HexMode knows its length already and does not call this.
    const void* end = std::memchr(s, 0, limit);
    return end == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(end) - s);
}

} // namespace tqv::args
